// The installer's download service against `curl -o`, both fetching the same
// 200 MiB file from the local test server into the same folder. Reported per
// transfer: throughput (bytes_per_second), and the CPU time of the process that
// did the transfer (cpu_ms: this process for the service, the curl child for
// the command), from getrusage.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "installer/bs_callback_impl.h"
#include "platform/url_download.h"
#include "tools/test-server/client/test_server.h"

extern char** environ;

namespace {

constexpr int64_t kFileSize = 200LL * 1024 * 1024;

const TestServer& Server() {
  static TestServer* server = new TestServer({"--setup-size", std::to_string(kFileSize)});
  return *server;
}

std::string Address() { return Server().Address("LUMORA_CDN_SERVER") + "/lumora/ZORVlumoraSetup.exe"; }

std::string Destination() { return (Server().folder() / "download.bin").string(); }

double CpuMs(const rusage& usage) {
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void Finish(benchmark::State& state, double cpu_ms) {
  state.SetBytesProcessed(state.iterations() * kFileSize);
  state.counters["cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
}

// One `curl -o` of the file; adds the child's CPU time to `cpu_ms`. An empty
// text on success, else what went wrong.
std::string RunCurl(double* cpu_ms) {
  std::string url = Address(), out = Destination();
  const char* argv[] = {"curl", "-s", "-o", out.c_str(), url.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    return "curl is not installed";
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  *cpu_ms += CpuMs(usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "curl failed";
}

void BM_DownloadService(benchmark::State& state) {
  if (!Server().running()) return state.SkipWithError("the test server did not start");
  CBSCallbackImpl callback(&OnDownloadProgress);
  platform::UrlDownloader downloader;
  double cpu_ms = 0;
  for (auto _ : state) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    int32_t result = downloader.DownloadToFile(Address(), Destination(), &callback);
    getrusage(RUSAGE_SELF, &after);
    cpu_ms += CpuMs(after) - CpuMs(before);
    if (result != platform::kSOk || std::filesystem::file_size(Destination()) != kFileSize) {
      return state.SkipWithError("the download failed");
    }
  }
  Finish(state, cpu_ms);
}
BENCHMARK(BM_DownloadService)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CurlCommand(benchmark::State& state) {
  if (!Server().running()) return state.SkipWithError("the test server did not start");
  double cpu_ms = 0;
  for (auto _ : state) {
    if (std::string error = RunCurl(&cpu_ms); !error.empty()) return state.SkipWithError(error.c_str());
  }
  Finish(state, cpu_ms);
}
BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The two side by side, taking turns within one run so both meet the same load
// on the machine: the ratios are the service's figure over curl's.
void BM_ServiceOverCurl(benchmark::State& state) {
  if (!Server().running()) return state.SkipWithError("the test server did not start");
  CBSCallbackImpl callback(&OnDownloadProgress);
  platform::UrlDownloader downloader;
  double service_s = 0, curl_s = 0, service_cpu = 0, curl_cpu = 0;
  bool service_first = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      bool service = (turn == 0) == service_first;
      auto start = std::chrono::steady_clock::now();
      if (service) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        downloader.DownloadToFile(Address(), Destination(), &callback);
        getrusage(RUSAGE_SELF, &after);
        service_cpu += CpuMs(after) - CpuMs(before);
      } else {
        if (std::string error = RunCurl(&curl_cpu); !error.empty()) return state.SkipWithError(error.c_str());
      }
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      (service ? service_s : curl_s) += seconds;
    }
    service_first = !service_first;
  }
  state.counters["throughput_ratio"] = curl_s / service_s;
  state.counters["cpu_ratio"] = service_cpu / curl_cpu;
  state.counters["service_MiBps"] = state.iterations() * kFileSize / service_s / (1 << 20);
  state.counters["curl_MiBps"] = state.iterations() * kFileSize / curl_s / (1 << 20);
}
BENCHMARK(BM_ServiceOverCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

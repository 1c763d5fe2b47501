// Cross-thread posting throughput, ping-pong round trips and the UI pump, for the
// task library and three anchors run in the same binary.
#include <benchmark/benchmark.h>
#include <uv.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "tasks/framework_thread.h"
#include "tasks/message_loop_proxy.h"
#include "tasks/ui_message_loop.h"
#include "tasks/win_ui_message_pump.h"

namespace {

using Task = std::function<void()>;
using Clock = std::chrono::steady_clock;

constexpr int kThroughputTasks = 5'000'000;
constexpr int kRoundTrips = 20'000;
constexpr int kUIPosts = 100'000;
// Round trips faster than this never put a processor to sleep.
constexpr double kFastTripUs = 20.0;

// --- Contenders behind one shape: a loop on its own thread that takes tasks from any thread.

// The anchor: mutex + deque swapped out in batches, woken only on empty to non-empty.
class MinimalLoop {
 public:
  MinimalLoop() : thread_([this] { Run(); }) {}
  ~MinimalLoop() {
    Post([this] { stop_ = true; });
    thread_.join();
  }
  void Post(Task task) {
    bool was_empty;
    {
      std::lock_guard lock(mutex_);
      was_empty = queue_.empty();
      queue_.push_back(std::move(task));
    }
    if (was_empty) cv_.notify_one();
  }

 private:
  void Run() {
    std::deque<Task> batch;
    while (!stop_) {
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return !queue_.empty(); });
        batch.swap(queue_);
      }
      for (Task& task : batch) task();
      batch.clear();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Task> queue_;
  bool stop_ = false;  // loop thread only
  std::thread thread_;
};

// libuv: a mutex queue drained by an async handle.
class UvLoop {
 public:
  UvLoop() {
    std::promise<void> ready;
    thread_ = std::thread([this, &ready] {
      uv_loop_init(&loop_);
      uv_async_init(&loop_, &async_, &OnAsync);
      async_.data = this;
      ready.set_value();
      uv_run(&loop_, UV_RUN_DEFAULT);
      uv_loop_close(&loop_);
    });
    ready.get_future().wait();
  }
  ~UvLoop() {
    Post([this] { uv_close(reinterpret_cast<uv_handle_t*>(&async_), nullptr); });
    thread_.join();
  }
  void Post(Task task) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(task));
    }
    uv_async_send(&async_);
  }

 private:
  static void OnAsync(uv_async_t* async) {
    auto* self = static_cast<UvLoop*>(async->data);
    std::vector<Task> batch;
    {
      std::lock_guard lock(self->mutex_);
      batch.swap(self->queue_);
    }
    for (Task& task : batch) task();
  }

  uv_loop_t loop_;
  uv_async_t async_;
  std::mutex mutex_;
  std::vector<Task> queue_;
  std::thread thread_;
};

class AsioLoop {
 public:
  AsioLoop() : guard_(io_.get_executor()), thread_([this] { io_.run(); }) {}
  ~AsioLoop() {
    guard_.reset();
    thread_.join();
  }
  void Post(Task task) { boost::asio::post(io_, std::move(task)); }

 private:
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
  std::thread thread_;
};

// nbase: a framework thread with the default (event) pump.
class NbaseLoop {
 public:
  explicit NbaseLoop(bool through_proxy) : thread_("bench"), through_proxy_(through_proxy) {
    thread_.StartWithLoop(nbase::MessageLoop::kDefaultMessageLoop);
    loop_ = thread_.message_loop();
    proxy_ = loop_->message_loop_proxy();
  }
  ~NbaseLoop() {
    proxy_.reset();
    thread_.Stop();
  }
  void Post(Task task) {
    if (through_proxy_) {
      proxy_->PostTask(std::move(task));
    } else {
      loop_->PostTask(std::move(task));
    }
  }

 private:
  nbase::FrameworkThread thread_;
  nbase::MessageLoop* loop_ = nullptr;
  std::shared_ptr<nbase::MessageLoopProxy> proxy_;
  bool through_proxy_;
};

template <typename Loop>
std::unique_ptr<Loop> MakeLoop(int variant) {
  if constexpr (std::is_same_v<Loop, NbaseLoop>) {
    return std::make_unique<NbaseLoop>(variant == 1);
  } else {
    (void)variant;
    return std::make_unique<Loop>();
  }
}

// --- Throughput: one producer, the loop's thread running 5 million empty tasks.
template <typename Loop>
void BM_Throughput(benchmark::State& state) {
  auto loop = MakeLoop<Loop>(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int64_t ran = 0;  // loop thread only
    std::promise<void> done;
    int64_t* counter = &ran;
    for (int i = 0; i < kThroughputTasks - 1; ++i) loop->Post([counter] { ++*counter; });
    loop->Post([&] { done.set_value(); });
    done.get_future().wait();
    benchmark::DoNotOptimize(ran);
  }
  state.SetItemsProcessed(state.iterations() * kThroughputTasks);
}

// --- Ping-pong: a task on loop A posts to B, which posts back to A.
template <typename Loop>
void BM_PingPong(benchmark::State& state) {
  auto a = MakeLoop<Loop>(static_cast<int>(state.range(0)));
  auto b = MakeLoop<Loop>(static_cast<int>(state.range(0)));
  std::vector<double> trips;
  trips.reserve(kRoundTrips);
  for (auto _ : state) {
    trips.clear();
    std::promise<void> done;
    std::function<void()> ping;
    Clock::time_point start;
    ping = [&] {
      start = Clock::now();
      b->Post([&] {
        a->Post([&] {
          trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
          if (trips.size() < static_cast<size_t>(kRoundTrips)) {
            ping();
          } else {
            done.set_value();
          }
        });
      });
    };
    a->Post(ping);
    done.get_future().wait();
  }
  // A cross-thread wake-up on these machines is bimodal (a few microseconds while
  // the other processor is awake, tens once it has gone to sleep): the spread and
  // the share of fast trips say which mode a contender lives in.
  std::sort(trips.begin(), trips.end());
  auto at = [&](int percent) { return trips[trips.size() * percent / 100]; };
  state.counters["p10_us"] = at(10);
  state.counters["median_us"] = at(50);
  state.counters["p90_us"] = at(90);
  state.counters["p99_us"] = at(99);
  const auto fast = std::lower_bound(trips.begin(), trips.end(), kFastTripUs) - trips.begin();
  state.counters["fast_share"] = static_cast<double>(fast) / static_cast<double>(trips.size());
}

// --- The UI pump: 100,000 posts from a worker to the UI thread.
void BM_UIPump(benchmark::State& state) {
  auto loop = std::make_unique<nbase::UIMessageLoop>();
  auto pump = std::make_shared<nbase::WinUIMessagePump>();
  loop->ReplacePump(pump, nbase::MessageLoop::kUIMessageLoop);
  uint64_t wake_ups = 0;
  for (auto _ : state) {
    uint64_t before = pump->wake_ups_posted();
    int ran = 0;
    std::thread producer([&] {
      for (int i = 0; i < kUIPosts - 1; ++i) loop->PostTask([&ran] { ++ran; });
      loop->PostTask([&ran] {
        ++ran;
        nbase::MessageLoop::current()->Quit();
      });
    });
    loop->Run();
    producer.join();
    benchmark::DoNotOptimize(ran);
    wake_ups += pump->wake_ups_posted() - before;
  }
  state.SetItemsProcessed(state.iterations() * kUIPosts);
  state.counters["wake_ups_per_run"] = static_cast<double>(wake_ups) / static_cast<double>(state.iterations());
}

}  // namespace

// The machines are shared: each figure is the best of several runs (the least
// disturbed one), next to the median.
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

template <int kRepetitions>
void Repeat(benchmark::internal::Benchmark* b) {
  b->Repetitions(kRepetitions)
      ->Iterations(1)
      ->ComputeStatistics("min", Min)
      ->ComputeStatistics("max", Max)
      ->ReportAggregatesOnly(true)
      ->UseRealTime()
      ->MeasureProcessCPUTime()
      ->Unit(benchmark::kMillisecond);
}

// Arg 0: nbase posting to the loop directly; 1: through its proxy (as ThreadManager does).
BENCHMARK_TEMPLATE(BM_Throughput, NbaseLoop)->Arg(0)->Arg(1)->Apply(Repeat<7>);
BENCHMARK_TEMPLATE(BM_Throughput, MinimalLoop)->Arg(0)->Apply(Repeat<7>);
BENCHMARK_TEMPLATE(BM_Throughput, UvLoop)->Arg(0)->Apply(Repeat<7>);
BENCHMARK_TEMPLATE(BM_Throughput, AsioLoop)->Arg(0)->Apply(Repeat<7>);
BENCHMARK_TEMPLATE(BM_PingPong, NbaseLoop)->Arg(1)->Apply(Repeat<3>);
BENCHMARK_TEMPLATE(BM_PingPong, MinimalLoop)->Arg(0)->Apply(Repeat<3>);
BENCHMARK_TEMPLATE(BM_PingPong, UvLoop)->Arg(0)->Apply(Repeat<3>);
BENCHMARK_TEMPLATE(BM_PingPong, AsioLoop)->Arg(0)->Apply(Repeat<3>);
BENCHMARK(BM_UIPump)->Apply(Repeat<7>);

// Keeps each benchmark's aggregates, for the summary lines after the table.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  struct Figures {
    double real_ms = 0;
    double cpu_ms = 0;
    std::map<std::string, double> counters;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "min" && run.aggregate_name != "median") continue;
      Figures& f = figures_[run.run_name.function_name + "/" + run.run_name.args + "/" + run.aggregate_name];
      f.real_ms = run.GetAdjustedRealTime();
      f.cpu_ms = run.GetAdjustedCPUTime();
      for (const auto& [name, counter] : run.counters) f.counters[name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Null when the benchmark did not run (filtered out).
  const Figures* Find(const std::string& function, const std::string& args, const std::string& aggregate) const {
    auto it = figures_.find(function + "/" + args + "/" + aggregate);
    return it == figures_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Figures> figures_;
};

// One line per measure: the task library against the minimal batch-swap queue of
// the same run, with the other anchors beside it.
void PrintSummary(const SummaryReporter& r) {
  const char* kThroughput = "BM_Throughput";
  auto* minimal = r.Find(kThroughput + std::string("<MinimalLoop>"), "0", "min");
  auto* direct = r.Find(kThroughput + std::string("<NbaseLoop>"), "0", "min");
  auto* proxy = r.Find(kThroughput + std::string("<NbaseLoop>"), "1", "min");
  auto* uv = r.Find(kThroughput + std::string("<UvLoop>"), "0", "min");
  auto* asio = r.Find(kThroughput + std::string("<AsioLoop>"), "0", "min");
  if (minimal && direct && proxy) {
    // Tasks per second relative to the minimal queue: its time over ours (best runs).
    std::printf(
        "aim 3, cross-thread post throughput, nbase / minimal queue: %.2fx through the proxy, %.2fx to the loop "
        "(cpu %.2fx, %.2fx); nbase through the proxy / libuv %.2fx, / asio %.2fx (aim: at least 0.8x)\n",
        minimal->real_ms / proxy->real_ms, minimal->real_ms / direct->real_ms, minimal->cpu_ms / proxy->cpu_ms,
        minimal->cpu_ms / direct->cpu_ms, uv ? uv->real_ms / proxy->real_ms : 0,
        asio ? asio->real_ms / proxy->real_ms : 0);
  }
  const char* kPingPong = "BM_PingPong";
  auto* pp_minimal = r.Find(kPingPong + std::string("<MinimalLoop>"), "0", "median");
  auto* pp_nbase = r.Find(kPingPong + std::string("<NbaseLoop>"), "1", "median");
  auto* pp_uv = r.Find(kPingPong + std::string("<UvLoop>"), "0", "median");
  auto* pp_asio = r.Find(kPingPong + std::string("<AsioLoop>"), "0", "median");
  if (pp_minimal && pp_nbase) {
    auto c = [](const SummaryReporter::Figures* f, const char* name) { return f ? f->counters.at(name) : 0.0; };
    std::printf(
        "aim 3, ping-pong round trip, nbase / minimal queue: median %.2fx (%.1f / %.1f us; p10 %.1f / %.1f, p90 %.1f / "
        "%.1f; fast share %.0f%% / %.0f%%); nbase / libuv %.2fx, / asio %.2fx (aim: within 1.1x)\n",
        c(pp_nbase, "median_us") / c(pp_minimal, "median_us"), c(pp_nbase, "median_us"), c(pp_minimal, "median_us"),
        c(pp_nbase, "p10_us"), c(pp_minimal, "p10_us"), c(pp_nbase, "p90_us"), c(pp_minimal, "p90_us"),
        100 * c(pp_nbase, "fast_share"), 100 * c(pp_minimal, "fast_share"),
        pp_uv ? c(pp_nbase, "median_us") / c(pp_uv, "median_us") : 0,
        pp_asio ? c(pp_nbase, "median_us") / c(pp_asio, "median_us") : 0);
  }
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}

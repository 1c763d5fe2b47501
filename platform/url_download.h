#pragma once

#include <cstdint>
#include <string>

#include "platform/messages/window_messages.h"

// Downloading an address straight into a file, with a bind-status callback of
// the desktop system's shape. Results are HRESULT-style codes (texts in
// system_messages.h).
namespace platform {

inline constexpr int32_t kSOk = 0;
inline constexpr int32_t kENotImpl = static_cast<int32_t>(0x80004001u);
inline constexpr int32_t kENoInterface = static_cast<int32_t>(0x80004002u);
inline constexpr int32_t kEAbort = static_cast<int32_t>(0x80004004u);
inline constexpr int32_t kEOutOfMemory = static_cast<int32_t>(0x8007000Eu);
inline constexpr int32_t kEAccessDenied = static_cast<int32_t>(0x80070005u);
inline constexpr int32_t kEPathNotFound = static_cast<int32_t>(0x80070003u);
inline constexpr int32_t kEWriteProtect = static_cast<int32_t>(0x80070013u);
inline constexpr int32_t kEWriteFault = static_cast<int32_t>(0x8007001Du);
inline constexpr int32_t kEDiskFull = static_cast<int32_t>(0x80070070u);
inline constexpr int32_t kEFileTooLarge = static_cast<int32_t>(0x800700DFu);  // past the size limit
inline constexpr int32_t kRpcERetry = static_cast<int32_t>(0x80010109u);
inline constexpr int32_t kInetEInvalidUrl = static_cast<int32_t>(0x800C0002u);
inline constexpr int32_t kInetECannotConnect = static_cast<int32_t>(0x800C0004u);
inline constexpr int32_t kInetEResourceNotFound = static_cast<int32_t>(0x800C0005u);  // host unknown
inline constexpr int32_t kInetEDataNotAvailable = static_cast<int32_t>(0x800C0007u);  // dropped
inline constexpr int32_t kInetEDownloadFailure = static_cast<int32_t>(0x800C0008u);
inline constexpr int32_t kInetEConnectionTimeout = static_cast<int32_t>(0x800C000Bu);
inline constexpr int32_t kInetEUnknownProtocol = static_cast<int32_t>(0x800C000Du);
inline constexpr int32_t kInetESecurityProblem = static_cast<int32_t>(0x800C000Eu);
inline constexpr int32_t kInetERedirectFailed = static_cast<int32_t>(0x800C0014u);
inline constexpr int32_t kInetEInvalidCertificate = static_cast<int32_t>(0x800C0019u);
inline constexpr int32_t kInetETruncated = static_cast<int32_t>(0x800C001Du);  // body cut short
// An HTTP error answer: the base plus the status (404 gives 0x80190194).
inline constexpr int32_t kHttpEStatusBase = static_cast<int32_t>(0x80190000u);

// Bind flags the callback may add in GetBindInfo.
inline constexpr uint32_t kBindfGetNewestVersion = 0x10;  // sends "Cache-Control: no-cache"
inline constexpr uint32_t kBindfNoWriteCache = 0x100;     // sends "Pragma: no-cache"
// OnProgress status codes.
inline constexpr uint32_t kBindStatusBeginDownloadData = 4;
inline constexpr uint32_t kBindStatusDownloadingData = 5;
inline constexpr uint32_t kBindStatusEndDownloadData = 6;
// The security problem asked about when the server's certificate cannot be verified.
inline constexpr uint32_t kSecurityProblemInvalidCa = 12045;

struct BindInfo {
  uint32_t size = 84;  // the full structure
  uint32_t options = 0;
  uint32_t option_flags = 0;
};

enum class WindowRequest { kSecurityProblem };

// The transfer asks its callback, on the calling thread. OnProgress's return is
// ignored except that a failure code aborts the transfer with kEAbort.
// OnSecurityProblem answering kRpcERetry repeats the transfer without
// certificate verification; any other answer ends it with that problem's code.
class BindStatusCallback {
 public:
  virtual ~BindStatusCallback() = default;
  virtual int32_t OnStartBinding() = 0;
  virtual int32_t OnProgress(uint32_t progress, uint32_t progress_max, uint32_t status_code) = 0;
  virtual int32_t OnStopBinding(int32_t result) = 0;
  virtual int32_t GetBindInfo(uint32_t* bind_flags, BindInfo* info) = 0;
  // Asked before user interface would be shown (a security problem).
  virtual int32_t GetWindow(WindowRequest reason, WindowHandle* window) = 0;
  virtual int32_t OnSecurityProblem(uint32_t problem) = 0;
};

// One connection reused by every download it makes (one per job, one thread).
// HTTP and HTTPS only; redirects are followed; proxies come from http_proxy,
// https_proxy and no_proxy. Limits: 20 s to connect; a transfer slower than
// 1 KiB/s for 30 s in a row ends with kInetEConnectionTimeout (a mirror that
// stops sending cannot hang the caller); no limit on the whole transfer.
class UrlDownloader {
 public:
  UrlDownloader();
  ~UrlDownloader();
  UrlDownloader(const UrlDownloader&) = delete;
  UrlDownloader& operator=(const UrlDownloader&) = delete;

  // Writes the body of a successful (2xx) answer to `path`: a file there is
  // removed first (a removal that fails for any reason but "not found" fails
  // the transfer), and the new one is created afresh, never through a link
  // and never into a file someone else put there meanwhile (created empty for
  // an empty body). An error answer creates no file; a transfer that breaks off
  // leaves what arrived, except past the size limit: kEFileTooLarge, no file.
  // kSOk or the failure:
  // kInetECannotConnect (refused), kInetEResourceNotFound (host unknown),
  // kInetEConnectionTimeout, kHttpEStatusBase + status, kInetEDataNotAvailable
  // (closed without an answer), kInetETruncated, kEDiskFull, kEAccessDenied,
  // kEWriteProtect, kEPathNotFound, kEWriteFault, kInetEInvalidCertificate, ...
  int32_t DownloadToFile(const std::string& url, const std::string& path, BindStatusCallback* callback);

  // The low-speed rule: below `bytes_per_second` for `seconds` ends a transfer.
  void SetLowSpeedLimit(long bytes_per_second, long seconds);
  // A body announced or received longer than `bytes` ends the transfer as soon
  // as that is known (kEFileTooLarge); 0, the default, sets no limit. A mirror
  // sending without end would otherwise fill the disk.
  void SetSizeLimit(uint64_t bytes) { size_limit_ = bytes; }

  // The HTTP status of the last answer; 0 when none arrived.
  long last_http_status() const { return last_http_status_; }

 private:
  int32_t Perform(const std::string& url, const std::string& path, BindStatusCallback* callback,
                  bool verify_certificate);

  void* connection_ = nullptr;  // the libcurl easy handle
  long low_speed_bytes_ = 1024;
  long low_speed_seconds_ = 30;
  long last_http_status_ = 0;
  uint64_t size_limit_ = 0;
};

}  // namespace platform

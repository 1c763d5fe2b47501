#include "platform/url_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/curl_library.h"

namespace platform {

namespace {

// Only used where an easy handle exists, so the library is loaded.
const CurlLibrary& Curl() { return *CurlLibrary::Get(); }

// What one transfer's curl callbacks share.
struct Transfer {
  const std::string* path = nullptr;
  BindStatusCallback* callback = nullptr;
  int fd = -1;
  int write_errno = 0;
  uint64_t size_limit = 0;  // 0: none
  uint64_t received = 0;
  bool too_large = false;
  bool aborted = false;
  uint32_t last_progress = 0;
  uint32_t last_max = 0;
  bool began = false;
};

int32_t HresultOfErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return kEDiskFull;
    case EACCES:
    case EPERM:
      return kEAccessDenied;
    case EROFS:
      return kEWriteProtect;
    case ENOENT:
    case ENOTDIR:
      return kEPathNotFound;
    case EEXIST:  // put there after the old file was removed
    case ELOOP:   // a link put there: never written through
    case EISDIR:
      return kEAccessDenied;
    case ENOMEM:
      return kEOutOfMemory;
    default:
      return kEWriteFault;
  }
}

// Opens the destination on the first body byte, so an error answer leaves no
// file. Only a file this transfer creates is written: whatever appeared at the
// path since it was cleared (a link, another session's file) fails the transfer.
bool OpenDestination(Transfer* t) {
  if (t->fd >= 0) return true;
  t->fd = open(t->path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (t->fd < 0) t->write_errno = errno;
  return t->fd >= 0;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t total = size * count;
  if (t->size_limit != 0 && total > t->size_limit - t->received) {
    t->too_large = true;  // nothing past the limit reaches the disk
    return 0;
  }
  t->received += total;
  if (!OpenDestination(t)) return 0;
  size_t done = 0;
  while (done < total) {
    ssize_t written = write(t->fd, data + done, total - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      t->write_errno = written < 0 ? errno : ENOSPC;
      return 0;
    }
    done += static_cast<size_t>(written);
  }
  return total;
}

uint32_t Clamp32(curl_off_t value) {
  if (value <= 0) return 0;
  return value > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// libcurl calls this often, also while nothing moves: the callback hears only changes.
int ReportProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->size_limit != 0 && total > 0 && static_cast<uint64_t>(total) > t->size_limit) {
    t->too_large = true;  // announced longer than the limit: not one byte more
    return 1;
  }
  uint32_t progress = Clamp32(now);
  uint32_t max = Clamp32(total);
  if (!t->began && progress == 0 && max == 0) return 0;  // no answer yet
  if (t->began && progress == t->last_progress && max == t->last_max) return 0;
  uint32_t status = t->began ? kBindStatusDownloadingData : kBindStatusBeginDownloadData;
  t->began = true;
  t->last_progress = progress;
  t->last_max = max;
  if (t->callback->OnProgress(progress, max, status) < 0) {
    t->aborted = true;
    return 1;
  }
  return 0;
}

bool IsCertificateProblem(CURLcode code) {
  return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE ||
         code == CURLE_SSL_ISSUER_ERROR;
}

int32_t HresultOfCurl(CURLcode code, long http_status, const Transfer& t) {
  if (t.too_large && (code == CURLE_WRITE_ERROR || code == CURLE_ABORTED_BY_CALLBACK)) return kEFileTooLarge;
  switch (code) {
    case CURLE_OK:
      return kSOk;
    case CURLE_HTTP_RETURNED_ERROR:
      return kHttpEStatusBase + static_cast<int32_t>(http_status);
    case CURLE_COULDNT_CONNECT:
      return kInetECannotConnect;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return kInetEResourceNotFound;
    case CURLE_OPERATION_TIMEDOUT:
      return kInetEConnectionTimeout;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return kInetEDataNotAvailable;
    case CURLE_PARTIAL_FILE:
      return kInetETruncated;
    case CURLE_FILESIZE_EXCEEDED:
      return kEFileTooLarge;
    case CURLE_WRITE_ERROR:
      return HresultOfErrno(t.write_errno);
    case CURLE_ABORTED_BY_CALLBACK:
      return kEAbort;
    case CURLE_URL_MALFORMAT:
      return kInetEInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return kInetEUnknownProtocol;
    case CURLE_TOO_MANY_REDIRECTS:
      return kInetERedirectFailed;
    case CURLE_OUT_OF_MEMORY:
      return kEOutOfMemory;
    case CURLE_SSL_CONNECT_ERROR:
      return kInetESecurityProblem;
    default:
      return IsCertificateProblem(code) ? kInetEInvalidCertificate : kInetEDownloadFailure;
  }
}

}  // namespace

UrlDownloader::UrlDownloader() : connection_(NewCurlHandle()) {}

UrlDownloader::~UrlDownloader() {
  if (connection_) Curl().easy_cleanup(static_cast<CURL*>(connection_));
}

void UrlDownloader::SetLowSpeedLimit(long bytes_per_second, long seconds) {
  low_speed_bytes_ = bytes_per_second;
  low_speed_seconds_ = seconds;
}

int32_t UrlDownloader::DownloadToFile(const std::string& url, const std::string& path,
                                      BindStatusCallback* callback) {
  callback->OnStartBinding();
  int32_t result = Perform(url, path, callback, true);
  if (result == kInetEInvalidCertificate) {
    // The desktop system asks for a window before it asks about the problem.
    WindowHandle window = 0;
    callback->GetWindow(WindowRequest::kSecurityProblem, &window);
    if (callback->OnSecurityProblem(kSecurityProblemInvalidCa) == kRpcERetry) {
      result = Perform(url, path, callback, false);
    }
  }
  callback->OnStopBinding(result);
  return result;
}

int32_t UrlDownloader::Perform(const std::string& url, const std::string& path,
                               BindStatusCallback* callback, bool verify_certificate) {
  last_http_status_ = 0;
  auto* curl = static_cast<CURL*>(connection_);
  if (!curl) return kEOutOfMemory;
  // The old file goes first, whoever made it; one that cannot go is not
  // written over or beside.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return HresultOfErrno(errno);
  uint32_t bind_flags = 0;
  BindInfo info;
  callback->GetBindInfo(&bind_flags, &info);

  curl_slist* headers = nullptr;
  if (bind_flags & kBindfGetNewestVersion) headers = Curl().slist_append(headers, "Cache-Control: no-cache");
  if (bind_flags & kBindfNoWriteCache) headers = Curl().slist_append(headers, "Pragma: no-cache");

  Transfer transfer;
  transfer.path = &path;
  transfer.callback = callback;
  transfer.size_limit = size_limit_;

  Curl().easy_reset(curl);  // the connection and its caches stay; options start afresh
  Curl().easy_setopt(curl, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  Curl().easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  Curl().easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, low_speed_bytes_);
  Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, low_speed_seconds_);
  // Large reads: fewer callbacks and writes per byte (download_bench measured it).
  Curl().easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024L);
  Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
  Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ReportProgress);
  Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, verify_certificate ? 1L : 0L);
  Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, verify_certificate ? 2L : 0L);
  if (size_limit_ != 0) {
    Curl().easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(size_limit_));
  }

  CURLcode code = Curl().easy_perform(curl);
  Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &last_http_status_);
  Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  Curl().slist_free_all(headers);

  // A successful empty body still makes the (empty) file.
  if (code == CURLE_OK && !OpenDestination(&transfer)) code = CURLE_WRITE_ERROR;
  if (transfer.fd >= 0 && close(transfer.fd) != 0 && code == CURLE_OK) {
    transfer.write_errno = errno;
    code = CURLE_WRITE_ERROR;
  }
  int32_t result = HresultOfCurl(code, last_http_status_, transfer);
  // Past the limit what arrived is of no use and may be most of the disk.
  if (result == kEFileTooLarge && transfer.fd >= 0) unlink(path.c_str());
  if (code == CURLE_OK && transfer.began) {
    callback->OnProgress(transfer.last_progress, transfer.last_max, kBindStatusEndDownloadData);
  }
  return result;
}

}  // namespace platform

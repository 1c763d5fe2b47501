#pragma once

#include <windows.h>
#include <urlmon.h>

#include <atomic>

#include "platform/low_speed_rule.h"
#include "platform/url_download.h"

// The COM object that URLDownloadToFileW calls back: its IBindStatusCallback,
// IWindowForBindingUI and IHttpSecurity faces (and IHttpNegotiate, to learn the
// answer's status) hand every call to the program's BindStatusCallback and its
// answer back unchanged. Internal to the Windows backend.
namespace platform::win {

class BindStatusBridge final : public IBindStatusCallback, public IHttpSecurity, public IHttpNegotiate {
 public:
  // `size_limit`: a body announced or received longer than this many bytes ends
  // the transfer (0: no limit). `low_speed`: a body arriving slower than the rule
  // allows ends it too.
  BindStatusBridge(BindStatusCallback* callback, uint64_t size_limit, LowSpeedRule low_speed)
      : callback_(callback), size_limit_(size_limit), low_speed_(low_speed) {}

  long http_status() const { return http_status_; }
  // The failure an error answer (HTTP 400 and above) ended the transfer with:
  // kHttpEStatusBase + status; kSOk when there was none.
  int32_t http_failure() const { return http_failure_; }
  // Whether the transfer was ended for passing the size limit.
  bool too_large() const { return too_large_; }
  // Whether the transfer was ended by the low-speed rule.
  bool too_slow() const { return too_slow_; }

  // IUnknown. The object lives on the caller's stack for one transfer; the
  // count only guards against a release too many.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return references_ > 1 ? --references_ : 1; }

  // IBindStatusCallback.
  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD reserved, IBinding* binding) override;
  HRESULT STDMETHODCALLTYPE GetPriority(LONG* priority) override;
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG progress_max, ULONG status_code,
                                       LPCWSTR status_text) override;
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT result, LPCWSTR error) override;
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* bind_flags, BINDINFO* info) override;
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format,
                                            STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID iid, IUnknown* object) override;

  // IWindowForBindingUI (and IHttpSecurity's base).
  HRESULT STDMETHODCALLTYPE GetWindow(REFGUID reason, HWND* window) override;
  // IHttpSecurity.
  HRESULT STDMETHODCALLTYPE OnSecurityProblem(DWORD problem) override;

  // IHttpNegotiate.
  HRESULT STDMETHODCALLTYPE BeginningTransaction(LPCWSTR url, LPCWSTR headers, DWORD reserved,
                                                 LPWSTR* additional_headers) override;
  HRESULT STDMETHODCALLTYPE OnResponse(DWORD status, LPCWSTR response_headers, LPCWSTR request_headers,
                                       LPWSTR* additional_request_headers) override;

 private:
  BindStatusCallback* callback_;
  std::atomic<ULONG> references_{1};
  uint64_t size_limit_;
  uint32_t bind_flags_ = 0;
  LowSpeedRule low_speed_;
  bool too_large_ = false;
  bool too_slow_ = false;
  long http_status_ = 0;
  int32_t http_failure_ = kSOk;
};

}  // namespace platform::win

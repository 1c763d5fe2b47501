#include "ui/render/win/wic_session.h"

namespace ui {

WicSession::WicSession() {
  // S_FALSE (already started in this mode) must be balanced too; a thread
  // started in the other mode keeps it, which the codecs accept.
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  uninitialize_ = SUCCEEDED(hr);
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory_));
}

WicSession::~WicSession() {
  factory_.Reset();
  if (uninitialize_) CoUninitialize();
}

}  // namespace ui

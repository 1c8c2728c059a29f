// The splash: borderless, centred, the artwork unscaled from the top-left corner; its timer ends it
// and shows the main window unless the program was started with "/LOAD".
#include "app/uAbout.h"

#include <cstdio>

#include "app/Switches.h"
#include "gfx/Jpeg.h"
#include "platform/Host.h"
#include "platform/Resources.h"

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(TComponent* owner) : TForm(owner) {
  SetName("AboutForm");
  SetCaption("关于");
  SetBorderStyle(TFormBorderStyle::None);
  SetBorderIcons(0);
  SetPosition(TPosition::ScreenCenter);
  SetClientSize(344, 181);

  imgBack = Add<TImage>("imgBack", this, 0, 0, 344, 181);
  btnClose = Add<TButton>("btnClose", this, 135, 152, 75, 21, "关闭");
  btnClose->SetVisible(false);
  btnClose->SetDefault(true);
  Timer = new TTimer(this);
  Timer->SetName("Timer");
  Timer->SetInterval(1200);
  Timer->SetEnabled(false);

  btnClose->OnClick = [this](TObject* s) { btnCloseClick(s); };
  Timer->OnTimer = [this](TObject* s) { TimerTimer(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };

  const gfx::Bitmap artwork = gfx::DecodeJpeg(platform::FindResource("SPLASH"));
  imgBack->Canvas().Draw(0, 0, artwork);
  EndCreate();
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::TimerTimer(TObject*) {
  Timer->SetEnabled(false);
  // Hidden, the program is reached through its notification icon; without a notification area it
  // would be out of reach.
  const bool hidden = IsLoadSwitch() && Application->WidgetSet().NotifyAreaAvailable();
  if (IsLoadSwitch() && !hidden) std::fputs("brisko: the desktop has no notification area; the window shows despite /LOAD\n", stderr);
  if (!hidden && Application->MainForm()) Application->MainForm()->Show();
  Close();
  // The artwork is shown once: the hidden splash keeps its window, not a quarter of a megabyte of it,
  // and what start-up freed goes back to the system.
  imgBack->Free();
  imgBack = nullptr;
  platform::Host().System->ReleaseFreedMemory();
}

void TAboutForm::btnCloseClick(TObject*) { Close(); }

void TAboutForm::FormDestroy(TObject*) { AboutForm = nullptr; }

bool IsLoadSwitch() { return IsSwitch("/LOAD"); }

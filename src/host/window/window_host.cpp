#include "host/window/window_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys.h"
#include "host/window/tones.h"

namespace host {
namespace {

// Presentation: at most this often while the screen changes; text modes also
// this often when nothing changed, for the blinking cursor and characters.
constexpr uint64_t kPresentEveryMs = 16;
constexpr uint64_t kBlinkEveryMs = 50;
// Silence queued ahead of a tone that starts on an idle sound device, so
// that the tone's samples, queued as the program runs, never run dry.
constexpr uint32_t kSoundCushionMs = 60;

// The PC keys SDL reports as key presses by their key codes.
struct SdlKey {
  SDL_Keycode sym;
  PcKey key;
};
constexpr SdlKey kSdlKeys[] = {
    {SDLK_RETURN, PcKey::Enter},
    {SDLK_KP_ENTER, PcKey::Enter},
    {SDLK_ESCAPE, PcKey::Esc},
    {SDLK_TAB, PcKey::Tab},
    {SDLK_BACKSPACE, PcKey::Backspace},
    {SDLK_UP, PcKey::Up},
    {SDLK_DOWN, PcKey::Down},
    {SDLK_LEFT, PcKey::Left},
    {SDLK_RIGHT, PcKey::Right},
    {SDLK_PAGEUP, PcKey::PgUp},
    {SDLK_PAGEDOWN, PcKey::PgDn},
    {SDLK_HOME, PcKey::Home},
    {SDLK_END, PcKey::End},
    {SDLK_INSERT, PcKey::Ins},
    {SDLK_DELETE, PcKey::Del},
    {SDLK_F1, PcKey::F1},
    {SDLK_F2, PcKey::F2},
    {SDLK_F3, PcKey::F3},
    {SDLK_F4, PcKey::F4},
    {SDLK_F5, PcKey::F5},
    {SDLK_F6, PcKey::F6},
    {SDLK_F7, PcKey::F7},
    {SDLK_F8, PcKey::F8},
    {SDLK_F9, PcKey::F9},
    {SDLK_F10, PcKey::F10},
    {SDLK_F11, PcKey::F11},
    {SDLK_F12, PcKey::F12},
};
// The keypad's cursor block, while Num Lock is off (with it on, its digits come as text).
constexpr SdlKey kKeypadKeys[] = {
    {SDLK_KP_8, PcKey::Up},   {SDLK_KP_2, PcKey::Down},     {SDLK_KP_4, PcKey::Left}, {SDLK_KP_6, PcKey::Right},
    {SDLK_KP_7, PcKey::Home}, {SDLK_KP_1, PcKey::End},      {SDLK_KP_9, PcKey::PgUp}, {SDLK_KP_3, PcKey::PgDn},
    {SDLK_KP_0, PcKey::Ins},  {SDLK_KP_PERIOD, PcKey::Del},
};

std::optional<PcKey> PcKeyOf(SDL_Keycode sym, bool numLock) {
  for (const SdlKey& k : kSdlKeys)
    if (k.sym == sym) return k.key;
  if (!numLock)
    for (const SdlKey& k : kKeypadKeys)
      if (k.sym == sym) return k.key;
  return std::nullopt;
}

uint8_t ModifiersOf(uint16_t mod) {
  return uint8_t(((mod & KMOD_SHIFT) ? Shift : 0) | ((mod & KMOD_CTRL) ? Ctrl : 0) | ((mod & KMOD_ALT) ? Alt : 0));
}

// The key word of a key press, with its modifiers; 0 for a press that gives
// none or whose character comes as text (without Ctrl and Alt). SDL's key
// code of a character key is the character the key types without Shift.
uint16_t KeyPressWord(const SDL_Keysym& keysym) {
  const uint8_t modifiers = ModifiersOf(keysym.mod);
  if (const std::optional<PcKey> key = PcKeyOf(keysym.sym, keysym.mod & KMOD_NUM)) return BiosKeyWord(*key, modifiers);
  if ((modifiers & (Ctrl | Alt)) && keysym.sym >= 0x20 && keysym.sym < 0x7F)
    return BiosKeyWord(PcKey::Character, modifiers, uint8_t(keysym.sym));
  return 0;
}

// Ctrl with Pause is Ctrl-Break, whose key word is 0000h (no character, no
// scan code).
constexpr uint16_t kCtrlBreakWord = 0x0000;
bool IsCtrlBreak(const SDL_Keysym& keysym) {
  return keysym.sym == SDLK_PAUSE && (keysym.mod & KMOD_CTRL) && !(keysym.mod & KMOD_ALT);
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The video drivers of the desktops the environment names (SDL would
// otherwise fall back to a window that nobody sees); SDL_VIDEODRIVER, where
// set, instead. Empty for none.
std::string DesktopDrivers() {
  if (!Env("SDL_VIDEODRIVER").empty()) return Env("SDL_VIDEODRIVER");
  std::string drivers;
  if (!Env("DISPLAY").empty()) drivers = "x11";
  if (!Env("WAYLAND_DISPLAY").empty()) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// The sound drivers to try, quietly: the sound servers, and ALSA only where
// the machine has a playback device (ALSA reports its failures on standard
// error). SDL_AUDIODRIVER, where set, instead.
std::string SoundDrivers() {
  if (!Env("SDL_AUDIODRIVER").empty()) return Env("SDL_AUDIODRIVER");
  std::string drivers = "pipewire,pulseaudio";
  std::error_code error;
  for (const auto& device : std::filesystem::directory_iterator("/dev/snd", error)) {
    const std::string name = device.path().filename().string();
    if (name.starts_with("pcmC") && name.ends_with("p")) return drivers + ",alsa";
  }
  return drivers;
}

// The mouse driver's number of an SDL button (0 left, 1 right, 2 middle), -1
// for the others.
int DriverButton(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// The largest rectangle of the given aspect centred in an area.
SDL_Rect Fit(int areaWidth, int areaHeight, int aspectWidth, int aspectHeight) {
  int w = areaWidth, h = int(int64_t(areaWidth) * aspectHeight / aspectWidth);
  if (h > areaHeight) {
    h = areaHeight;
    w = int(int64_t(areaHeight) * aspectWidth / aspectHeight);
  }
  return {(areaWidth - w) / 2, (areaHeight - h) / 2, w, h};
}

// Whether a window manager looks after the window: on X, one that names
// itself on the root window (as every current one does); elsewhere the
// desktop's compositor always does.
bool HasWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     count == 1;
  if (data) XFree(data);
  return named;
}

// The window's place and size as the X server has them (SDL's own record
// follows only the events it has seen); false where it is no X window.
bool ServerGeometry(SDL_Window* window, SDL_Rect& rect) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  XSync(display, False);
  XWindowAttributes attributes{};
  ::Window child = 0;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return false;
  XTranslateCoordinates(display, info.info.x11.window, attributes.root, 0, 0, &rect.x, &rect.y, &child);
  rect.w = attributes.width;
  rect.h = attributes.height;
  return true;
}

}  // namespace

struct WindowHost::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  SDL_AudioDeviceID audio = 0;
  int sampleRate = 0;
  std::optional<ToneRenderer> tones;
  bool closed = false;
  bool exposed = true;
  SDL_Rect windowed{};         // the window's place and size before full screen
  bool filledDesktop = false;  // full screen without a window manager: the window over the desktop
  uint64_t lastVideoChanges = ~0ull, lastModeChanges = ~0ull;
  uint64_t lastPresentTicks = 0;

  ~Impl();
  void OpenSound();
  void Upload(const pc::Frame& frame);
  SDL_Rect Target() const;
  void Compose() const;
  void MouseAt(pc::Pc& pc, int x, int y, bool& inside) const;
  void Present(pc::Pc& pc);
  void Handle(const SDL_Event& event, pc::Pc& pc);
  void HandleEvents(pc::Pc& pc, int waitMs);
  void QueueSamples(const std::vector<int16_t>& samples);
  void FeedSound(pc::Pc& pc);
  void SetSpeaker(pc::Pc& pc, uint16_t hertz);
  void ToggleFullScreen();
  bool FillDesktop();
  void PutBack();
  void Close();
};

WindowHost::Impl::~Impl() {
  if (audio) SDL_CloseAudioDevice(audio);
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
}

void WindowHost::Impl::OpenSound() {
  const std::string drivers = SoundDrivers();
  SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no sound device: silent
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!audio) return;
  sampleRate = have.freq;
  tones.emplace(sampleRate);
  SDL_PauseAudioDevice(audio, 0);
}

void WindowHost::Impl::Upload(const pc::Frame& frame) {
  if (!texture || frame.width != textureWidth || frame.height != textureHeight) {
    if (texture) SDL_DestroyTexture(texture);
    texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
    textureWidth = frame.width;
    textureHeight = frame.height;
  }
  if (texture) SDL_UpdateTexture(texture, nullptr, frame.pixels.data(), frame.width * 4);
}

// Every mode fills the largest 4:3 area, as a monitor shows it: the VGA's
// 720x400 text and the 200- and 350-line modes with their lines drawn
// taller. Pixels are scaled to the nearest: the screens are text and few
// colours, often dithered, which a smooth filter would blur and mix into
// colours that the PC never showed.
SDL_Rect WindowHost::Impl::Target() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  return Fit(w, h, 4, 3);
}

void WindowHost::Impl::Compose() const {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (!texture) return;
  SDL_RenderSetViewport(renderer, nullptr);  // the whole output, as it is now
  const SDL_Rect target = Target();
  SDL_RenderCopy(renderer, texture, nullptr, &target);
}

// A position in the window's own units (which a high-density display makes
// fewer than its pixels) on the PC's screen as the window shows it. Outside
// a text screen it is nothing; beside a picture, which the bars of a wider
// or taller window frame, it is the picture's nearest edge.
void WindowHost::Impl::MouseAt(pc::Pc& pc, int x, int y, bool& inside) const {
  int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
  if (windowWidth > 0 && windowHeight > 0) {
    x = int(int64_t(x) * outputWidth / windowWidth);
    y = int(int64_t(y) * outputHeight / windowHeight);
  }
  const SDL_Rect target = Target();
  inside = !pc.InTextMode() || (x >= target.x && x < target.x + target.w && y >= target.y && y < target.y + target.h);
  if (inside) pc.MouseMoved(x - target.x, target.w, y - target.y, target.h);
}

void WindowHost::Impl::Present(pc::Pc& pc) {
  const uint64_t now = SDL_GetTicks64();
  const bool modeChanged = pc.ModeChanges() != lastModeChanges;
  const bool changed = pc.VideoChanges() != lastVideoChanges;
  const uint64_t since = now - lastPresentTicks;
  const bool due = (changed && since >= kPresentEveryMs) || (pc.InTextMode() && since >= kBlinkEveryMs);
  if (!modeChanged && !exposed && !due) return;
  lastModeChanges = pc.ModeChanges();
  lastVideoChanges = pc.VideoChanges();
  lastPresentTicks = now;
  exposed = false;
  Upload(pc.ScanOut());
  Compose();
  SDL_RenderPresent(renderer);
}

// Full screen and back. With a window manager, as the desktop does it;
// without one (which would leave SDL believing in a size the window never
// got), the window itself is laid over the whole desktop, or, where the
// server will not have it, stays as it was and the user is told.
void WindowHost::Impl::ToggleFullScreen() {
  exposed = true;
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, windowed.w, windowed.h);
    return;
  }
  if (filledDesktop) {
    PutBack();
    return;
  }
  SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
  SDL_GetWindowSize(window, &windowed.w, &windowed.h);
  if (HasWindowManager(window)) {
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  if (FillDesktop()) return;
  PutBack();
  std::fputs("gifdesk: full screen is not possible here without a window manager; the window stays as it was\n",
             stderr);
}

bool WindowHost::Impl::FillDesktop() {
  SDL_Rect desktop{};
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &desktop) != 0) return false;
  SDL_SetWindowBordered(window, SDL_FALSE);
  SDL_SetWindowPosition(window, desktop.x, desktop.y);
  SDL_SetWindowSize(window, desktop.w, desktop.h);
  SDL_Rect now{};
  filledDesktop = ServerGeometry(window, now) && now.x == desktop.x && now.y == desktop.y && now.w == desktop.w &&
                  now.h == desktop.h;
  return filledDesktop;
}

void WindowHost::Impl::PutBack() {
  filledDesktop = false;
  SDL_SetWindowBordered(window, SDL_TRUE);
  SDL_SetWindowSize(window, windowed.w, windowed.h);
  SDL_SetWindowPosition(window, windowed.x, windowed.y);
}

void WindowHost::Impl::Close() {
  closed = true;
  SDL_HideWindow(window);
}

void WindowHost::Impl::Handle(const SDL_Event& event, pc::Pc& pc) {
  switch (event.type) {
    case SDL_QUIT: Close(); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) Close();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        exposed = true;
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = event.key.keysym;
      if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT)) {
        ToggleFullScreen();
        break;
      }
      if (IsCtrlBreak(k)) pc.PushKey(kCtrlBreakWord);
      else if (const uint16_t word = KeyPressWord(k)) pc.PushKey(word);
      break;
    }
    case SDL_MOUSEMOTION: {
      bool inside = false;
      MouseAt(pc, event.motion.x, event.motion.y, inside);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // A press counts on the PC's screen only; a release anywhere, so that no button stays down.
      const int button = DriverButton(event.button.button);
      bool inside = false;
      MouseAt(pc, event.button.x, event.button.y, inside);
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (button >= 0 && (inside || !down)) pc.MouseButton(button, down);
      break;
    }
    case SDL_MOUSEWHEEL: {
      bool inside = false;
      MouseAt(pc, event.wheel.mouseX, event.wheel.mouseY, inside);
      const int away = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      if (inside && away != 0) pc.MouseWheel(-away);
      break;
    }
    case SDL_TEXTINPUT:
      // Ctrl and Alt combinations came as key presses already.
      if (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) break;
      for (std::string_view text = event.text.text; !text.empty();) {
        const Utf8Character c = FirstUtf8Character(text);
        if (const uint8_t cp = Cp437Of(c.Code)) pc.PushKey(BiosKeyWord(PcKey::Character, 0, cp));
        text.remove_prefix(c.Length != 0 ? c.Length : text.size());
      }
      break;
    default: break;
  }
}

void WindowHost::Impl::HandleEvents(pc::Pc& pc, int waitMs) {
  SDL_Event event;
  if (waitMs > 0 && !SDL_WaitEventTimeout(&event, waitMs)) return;
  if (waitMs > 0) Handle(event, pc);
  while (SDL_PollEvent(&event)) Handle(event, pc);
}

void WindowHost::Impl::QueueSamples(const std::vector<int16_t>& samples) {
  if (!samples.empty()) SDL_QueueAudio(audio, samples.data(), uint32_t(samples.size() * sizeof(int16_t)));
}

// Queues the speaker's samples up to now; silence on an idle device is not
// queued at all, so that the device's delay never grows.
void WindowHost::Impl::FeedSound(pc::Pc& pc) {
  if (!tones) return;
  if (!tones->Sounding() && SDL_GetQueuedAudioSize(audio) == 0) {
    tones->Skip(pc.NowMs());
    return;
  }
  std::vector<int16_t> samples;
  tones->Render(pc.NowMs(), samples);
  QueueSamples(samples);
}

void WindowHost::Impl::SetSpeaker(pc::Pc& pc, uint16_t hertz) {
  if (!tones) return;
  FeedSound(pc);
  std::vector<int16_t> samples;
  if (hertz != 0 && SDL_GetQueuedAudioSize(audio) == 0) {
    samples.assign(size_t(kSoundCushionMs) * size_t(sampleRate) / 1000, 0);
  }
  tones->Set(pc.NowMs(), hertz, samples);
  QueueSamples(samples);
}

WindowSize FirstWindowSize(int usableWidth, int usableHeight) {
  const int width = usableWidth * 9 / 10, height = usableHeight * 9 / 10;
  const int multiple = std::min(width / 640, height / 480);
  if (multiple >= 2) return {640 * multiple, 480 * multiple};
  if (width >= 720 && height >= 540) return {720, 540};
  if (usableWidth >= 640 && usableHeight >= 480) return {640, 480};
  const SDL_Rect fit = Fit(usableWidth, usableHeight, 4, 3);
  return {fit.w, fit.h};
}

WindowHost::WindowHost(int width, int height) : impl_(std::make_unique<Impl>()) {
  const std::string desktops = DesktopDrivers();
  if (desktops.empty())
    throw std::runtime_error("cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, desktops.c_str());
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  if (width <= 0 || height <= 0) {
    SDL_Rect desktop{0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(0, &desktop);
    const WindowSize first = FirstWindowSize(desktop.w, desktop.h);
    width = first.width;
    height = first.height;
  }
  impl_->window =
      SDL_CreateWindow("gifdesk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
  if (impl_->window) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, 0);
  if (!impl_->renderer) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_StartTextInput();
  impl_->OpenSound();
}

WindowHost::~WindowHost() = default;

void WindowHost::Pump(pc::Pc& pc, pc::WaitKind kind, uint32_t /*milliseconds*/) {
  Impl& w = *impl_;
  const uint64_t seen = pc.InputEvents();
  w.HandleEvents(pc, 0);
  w.Present(pc);
  w.FeedSound(pc);
  // A blocking wait lasts until a key is waiting, an idle call until a key
  // or the mouse came.
  const bool waits = kind == pc::WaitKind::Block || kind == pc::WaitKind::Idle;
  while (waits && !pc.HasKey() && !w.closed && (kind == pc::WaitKind::Block || pc.InputEvents() == seen)) {
    w.HandleEvents(pc, 10);
    w.Present(pc);
    w.FeedSound(pc);
  }
  if (w.closed && kind != pc::WaitKind::Delay && !pc.HasKey()) pc.PushKey(BiosKeyWord(PcKey::Esc, 0));
}

void WindowHost::ToneOn(pc::Pc& pc, uint16_t hertz) { impl_->SetSpeaker(pc, hertz); }
void WindowHost::ToneOff(pc::Pc& pc) { impl_->SetSpeaker(pc, 0); }

bool WindowHost::HasSound() const { return impl_->audio != 0; }

pc::Frame WindowHost::Screenshot() const {
  pc::Frame shot;
  SDL_GetRendererOutputSize(impl_->renderer, &shot.width, &shot.height);
  shot.pixels.resize(size_t(shot.width) * size_t(shot.height));
  impl_->Compose();
  SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGB888, shot.pixels.data(), shot.width * 4);
  for (uint32_t& p : shot.pixels) p &= 0xFFFFFF;
  return shot;
}

}  // namespace host

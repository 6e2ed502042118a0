#include "machine/pc/pc.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "machine/pc/adapters/catalog.h"
#include "machine/pc/adapters/svga.h"
#include "machine/pc/pc_state.h"
#include "machine/pc/vbios.h"

namespace pc {
namespace {

Pc* g_current = nullptr;

std::unique_ptr<Adapter> MakeAdapter(const std::string& name) {
  for (const AdapterEntry& e : AdapterCatalog())
    if (e.name == name) return e.make();
  if (std::unique_ptr<Adapter> board = MakeVesaVariant(name)) return board;
  std::string accepted;
  for (const AdapterEntry& e : AdapterCatalog()) accepted += (accepted.empty() ? "" : ", ") + e.name;
  throw std::invalid_argument("unknown adapter '" + name + "' (accepted: " + accepted +
                              "; an SVGA name may end in +vbe or +vbe4k)");
}

}  // namespace

Pc::State* currentState = nullptr;

void SetCurrent(Pc* pc) {
  g_current = pc;
  currentState = pc ? &pc->Internals() : nullptr;
}

Pc& Current() {
  if (!g_current) throw std::logic_error("no current Pc");
  return *g_current;
}

Pc::Pc(const std::string& adapterName) : Pc(MakeAdapter(adapterName)) {}

Pc::Pc(std::unique_ptr<Adapter> adapter) : state_(std::make_unique<State>(*this)) {
  state_->adapter = std::move(adapter);
  PowerOnVideo(*state_);
}

Pc::~Pc() {
  if (g_current == this) SetCurrent(nullptr);
}

std::vector<std::pair<std::string, std::string>> Pc::AdapterNames() {
  std::vector<std::pair<std::string, std::string>> names;
  for (const AdapterEntry& e : AdapterCatalog()) names.emplace_back(e.name, e.description);
  return names;
}

void Pc::SetHost(Host* host) { state_->host = host; }
Host* Pc::GetHost() const { return state_->host; }

// Ctrl-C and Ctrl-Break go to the break handler when one is set, as the
// keyboard interrupt hands them on, and leave key word 0000h behind.
void Pc::PushKey(uint16_t keyWord) {
  constexpr uint16_t kCtrlC = 0x2E03, kCtrlBreak = 0x0000;
  if (state_->breakHandler && (keyWord == kCtrlC || keyWord == kCtrlBreak)) {
    state_->keys.push_back(kCtrlBreak);
    ++state_->inputEvents;
    state_->breakHandler();
    return;
  }
  state_->keys.push_back(keyWord);
  ++state_->inputEvents;
}
bool Pc::HasKey() const { return !state_->keys.empty(); }

void Pc::MouseMoved(int x, int width, int y, int height) {
  ReportMouseMove(*state_, x, width, y, height);
  ++state_->inputEvents;
}
void Pc::MouseButton(int button, bool down) {
  ReportMouseButton(*state_, button, down);
  ++state_->inputEvents;
}
void Pc::MouseWheel(int notches) {
  ReportMouseWheel(*state_, notches);
  ++state_->inputEvents;
}
uint64_t Pc::InputEvents() const { return state_->inputEvents; }

// The virtual clock starts at 0 and keeps its time across switches, so that
// runs on it are reproducible.
void Pc::UseVirtualClock(bool isVirtual) { state_->virtualClock = isVirtual; }
bool Pc::VirtualClock() const { return state_->virtualClock; }
uint64_t Pc::NowMs() const { return state_->NowMs(); }
void Pc::AdvanceVirtualClock(uint32_t milliseconds) { state_->virtualMs += milliseconds; }

const std::vector<ToneRecord>& Pc::Tones() const { return state_->tones; }
bool Pc::InterruptsEnabled() const { return state_->interrupts; }

void Pc::StartTrace() {
  state_->trace.clear();
  state_->tracing = true;
}

std::vector<PortAccess> Pc::StopTrace() {
  state_->tracing = false;
  return std::move(state_->trace);
}

bool Pc::InTextMode() const { return state_->adapter->Mode().layout == Layout::Text; }
uint8_t Pc::BiosMode() const { return state_->Bda8(bda::CrtMode); }
uint64_t Pc::VideoChanges() const { return state_->adapter->Changes(); }
uint64_t Pc::ModeChanges() const { return state_->modeChanges; }

Adapter& Pc::GetAdapter() { return *state_->adapter; }
uint8_t* Pc::VideoMemory() { return state_->adapter->Memory(); }
uint32_t Pc::VideoMemorySize() const { return state_->adapter->MemorySize(); }
Pc::State& Pc::Internals() { return *state_; }

void Pc::State::Record(const PortAccess& access) { trace.push_back(access); }

// ---- memory map --------------------------------------------------------------

void Pc::State::WriteBlock(uint32_t linear, const uint8_t* source, uint32_t count) {
  if (linear + count <= 0xA0000) {
    std::memcpy(&ram[linear], source, count);
  } else if (!(linear >= 0xA0000 && linear + count <= 0xC0000 && adapter->WriteVideoBlock(linear, source, count))) {
    for (uint32_t i = 0; i < count; ++i) Write((linear + i) & 0xFFFFF, source[i]);
  }
}

// ---- clock, keyboard, idle, speaker ---------------------------------------------

uint64_t Pc::State::NowMs() const {
  if (virtualClock) return virtualMs;
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
}

// A virtual wait costs nothing but the host's turn; a real one sleeps in
// short slices so that the host keeps presenting and reading input. A timed
// key wait ends as soon as a key is waiting.
void Pc::State::Wait(WaitKind kind, uint32_t milliseconds) {
  const bool untilKey = kind == WaitKind::Timed;
  if (virtualClock) {
    if (host) host->Pump(pc, kind, milliseconds);
    if (!(untilKey && !keys.empty())) virtualMs += milliseconds;
    return;
  }
  const uint64_t end = NowMs() + milliseconds;
  for (uint64_t now = NowMs(); now < end && !(untilKey && !keys.empty()); now = NowMs()) {
    if (host) host->Pump(pc, kind, uint32_t(end - now));
    const uint64_t left = end - NowMs();
    if (int64_t(left) > 0 && !(untilKey && !keys.empty())) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint64_t>(left, 10)));
    }
  }
}

void Pc::State::Delay(uint32_t milliseconds) { Wait(WaitKind::Delay, milliseconds); }

// A key wait that finds no key where nothing can bring one (no host, or a
// host that returned from a blocking wait without one) receives Esc, so that
// nothing ever waits forever.
bool Pc::State::WaitKeyFor(uint32_t milliseconds) {
  if (host) Wait(WaitKind::Timed, milliseconds);
  if (!host && keys.empty()) keys.push_back(EscKeyWord);
  return !keys.empty();
}

uint16_t Pc::State::WaitKey(bool take) {
  if (host) host->Pump(pc, WaitKind::Block, 0);
  if (keys.empty()) keys.push_back(EscKeyWord);
  const uint16_t key = keys.front();
  if (take) keys.pop_front();
  return key;
}

// The idle call: a host that comes back without input leaves an Esc, as a
// blocking wait does, so that an input loop never spins for ever.
void Pc::State::Idle() {
  const uint64_t seen = inputEvents;
  if (host) host->Pump(pc, WaitKind::Idle, 0);
  if (keys.empty() && inputEvents == seen) keys.push_back(0x011B);
}

void Pc::State::ToneOn(uint16_t hertz) {
  if (toneOn) ToneOff();
  tones.push_back({NowMs(), hertz, 0});
  toneOn = true;
  if (host) host->ToneOn(pc, hertz);
}

void Pc::State::ToneOff() {
  if (!toneOn) return;
  tones.back().lengthMs = uint32_t(NowMs() - tones.back().startMs);
  toneOn = false;
  if (host) host->ToneOff(pc);
}

}  // namespace pc

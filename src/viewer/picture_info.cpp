#include "viewer/picture_info.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/dos.h"
#include "viewer/frame_scan.h"
#include "viewer/gif_stream.h"
#include "viewer/view.h"

namespace viewer {
namespace {

constexpr uint8_t CommentLabel = 0xFE;
constexpr uint8_t GraphicControlLabel = 0xF9;
constexpr uint8_t ApplicationLabel = 0xFF;

// Thrown when the file ends where a record needs more.
struct FileEnded {};

// The file's bytes in order, read in blocks of ReadBufferSize.
class InfoReader {
 public:
  explicit InfoReader(dos::Handle handle) : handle_(handle) {}

  uint8_t Byte() {
    if (at_ == held_) Fill();
    return buffer_[at_++];
  }
  uint16_t Word() {
    const uint8_t low = Byte();
    return uint16_t(low | Byte() << 8);
  }
  void PassOver(uint32_t count) {
    while (count > 0) {
      if (at_ == held_) Fill();
      const uint32_t step = std::min<uint32_t>(count, held_ - at_);
      at_ += step;
      count -= step;
    }
  }
  // Reads one sub-block into block (its length in block[0]); false at the
  // terminator.
  bool SubBlock(SubBlock& block) {
    block[0] = Byte();
    for (uint16_t i = 1; i <= block[0]; ++i) block[i] = Byte();
    return block[0] != 0;
  }
  void PassOverSubBlocks() {
    for (uint8_t length = Byte(); length != 0; length = Byte()) PassOver(length);
  }

 private:
  void Fill() {
    uint16_t got = 0;
    if (dos::Read(handle_, buffer_.data(), uint16_t(buffer_.size()), got) != 0 || got == 0) throw FileEnded{};
    held_ = got;
    at_ = 0;
  }

  dos::Handle handle_;
  std::array<uint8_t, ReadBufferSize> buffer_{};
  uint32_t held_ = 0, at_ = 0;
};

class HandleCloser {
 public:
  explicit HandleCloser(dos::Handle handle) : handle_(handle) {}
  ~HandleCloser() { dos::Close(handle_); }
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;

 private:
  dos::Handle handle_;
};

uint16_t TableColors(uint8_t packed) { return uint16_t(1u << ((packed & 7) + 1)); }

// The records from the screen descriptor on, with what the viewer notes
// before the first image to tell an animation.
class RecordScan {
 public:
  RecordScan(InfoReader& in, PictureInfoRecord& info) : in_(in), info_(info) {}

  void Run() {
    info_.LogicalWidth = in_.Word();
    info_.LogicalHeight = in_.Word();
    const uint8_t packed = in_.Byte();
    in_.PassOver(2);  // the background colour and the aspect ratio
    if (packed & 0x80) {
      info_.ColorCount = TableColors(packed);
      in_.PassOver(3u * info_.ColorCount);
    }
    for (;;) {
      switch (in_.Byte()) {
        case ImageIntroducer: Image(); break;
        case ExtensionIntroducer: Extension(); break;
        case Trailer: info_.Complete = true; return;
        default: break;  // a stray byte between blocks, as the viewer passes it over
      }
    }
  }

 private:
  // An image counts, as a frame of the viewer's scan does, once its
  // descriptor and colour table are read.
  void Image() {
    if (!imageCame_) info_.Animation = marked_ && info_.Signature != "GIF87a";
    imageCame_ = true;
    const uint16_t delay = std::exchange(delay_, 0);
    in_.PassOver(8);  // left, top, width, height
    const uint8_t packed = in_.Byte();
    if (packed & 0x40) info_.Interlaced = true;
    if (packed & 0x80) {
      info_.ColorCount = std::max(info_.ColorCount, TableColors(packed));
      in_.PassOver(3u * TableColors(packed));
    }
    ++info_.Images;
    info_.LoopMs += FrameDelayMs(delay);
    in_.Byte();  // the code size
    in_.PassOverSubBlocks();
  }

  void Extension() {
    const uint8_t label = in_.Byte();
    SubBlock block;
    bool more = in_.SubBlock(block);
    if (more && label == CommentLabel) info_.Comments = true;
    if (more && label == GraphicControlLabel && block[0] >= 4) {
      delay_ = uint16_t(block[2] | block[3] << 8);
      if (delay_ != 0) marked_ = true;
    }
    if (more && label == ApplicationLabel && IsLoopingIdentifier(block)) {
      marked_ = info_.Looping = true;
      more = in_.SubBlock(block);
      if (more && block[0] >= 3 && block[1] == 1) info_.LoopCount = uint16_t(block[2] | block[3] << 8);
    }
    if (more) in_.PassOverSubBlocks();
  }

  InfoReader& in_;
  PictureInfoRecord& info_;
  bool marked_ = false;     // a delay or a looping extension came
  bool imageCame_ = false;  // the first image's introducer was read
  uint16_t delay_ = 0;      // of the graphic control read last, for the next image
};

}  // namespace

uint16_t ReadPictureInfo(std::string_view path, PictureInfoRecord& info) {
  info = {};
  dos::Handle handle = 0;
  if (uint16_t error = dos::OpenRead(path, handle)) return error;
  HandleCloser closer(handle);
  InfoReader in(handle);
  try {
    for (int i = 0; i < 6; ++i) info.Signature += char(in.Byte());
    info.IsGif = IsGifSignature(info.Signature);
    if (info.IsGif) RecordScan(in, info).Run();
  } catch (const FileEnded&) {
  }
  if (!info.Animation) info.LoopMs = 0;
  return 0;
}

}  // namespace viewer

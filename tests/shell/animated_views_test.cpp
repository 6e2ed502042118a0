// Animations in a single view, in tagged viewing and in the slide show: how
// long they play and which key ends them.
#include <fstream>

#include "gif_encoder.h"
#include "program_fixture.h"
#include "viewer/animation.h"

namespace shell::test {
namespace {

class AnimatedViews : public ProgramTest {
 protected:
  // A.GIF: an animation of two frames of 50 hundredths, looping for ever;
  // B.GIF: a still picture.
  AnimatedViews() {
    tools::File file = tools::OneImage(320, 200, Table(), std::vector<uint8_t>(320 * 200, 3));
    file.blocks.clear();
    file.blocks.reserve(5);
    file.blocks.emplace_back(tools::LoopingExtension(0));
    file.blocks.emplace_back(tools::GraphicControlExtension({1, 50, -1}));
    file.blocks.emplace_back(tools::Image{0, 0, 320, 200, std::vector<uint8_t>(320 * 200, 1), {}, false, {}});
    file.blocks.emplace_back(tools::GraphicControlExtension({1, 50, -1}));
    file.blocks.emplace_back(tools::Image{10, 10, 20, 20, std::vector<uint8_t>(400, 2), {}, false, {}});
    Write("A.GIF", tools::Encode(file));
    Write("B.GIF", tools::Encode(tools::OneImage(320, 200, Table(), std::vector<uint8_t>(320 * 200, 3))));
    for (size_t wait = 0; wait < 16; ++wait) host_.actions[wait] = [this] { times.push_back(pc_.NowMs()); };
  }
  static std::vector<tools::Rgb> Table() { return {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}; }
  void Write(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(drive_.Root() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::vector<uint64_t> times;
};

TEST_F(AnimatedViews, ASingleViewPlaysUntilAKeyWhichAlsoReturns) {
  host_.timedWaits = 5;
  Run({K("Enter"), K("Enter"), K("Esc")});
  EXPECT_EQ(viewer::Animation.FramesDrawn, 6u);
  // Enter in the list, Enter at the sixth frame, Esc in the list again: no
  // other wait between.
  ASSERT_EQ(host_.screens.size(), 3u);
  EXPECT_EQ(RowText(host_.screens[2], 6), RowText(host_.screens[0], 6)) << "the list is back";
  EXPECT_EQ(times[1] - times[0], 5 * 500u) << "each frame for its delay, the beep's time included";
  EXPECT_TRUE(std::filesystem::exists(drive_.Root() / "A.GIF"));
}

TEST_F(AnimatedViews, TaggedViewingPlaysUntilTheKeyThatGoesOn) {
  host_.timedWaits = 2;
  Run({K("T"), K("T"), K("Alt-V"), K("d"), K("Space")});
  EXPECT_EQ(viewer::Animation.FramesDrawn, 0u) << "the last view was B's";
  EXPECT_FALSE(std::filesystem::exists(drive_.Root() / "A.GIF")) << "d after A deleted it";
  EXPECT_TRUE(std::filesystem::exists(drive_.Root() / "B.GIF"));
}

TEST_F(AnimatedViews, TheSlideShowPlaysAnAnimationForItsWaitOnce) {
  Run({K("T"), K("T"), K("Alt-S")});
  ASSERT_EQ(times.size(), 4u);  // two tags and the show in the list, the list again
  const uint64_t show = times[3] - times[2];
  EXPECT_GE(show, 20000u);
  EXPECT_LT(show, 20000u + 1000u) << "the animation's wait is not waited again";
}

}  // namespace
}  // namespace shell::test

#pragma once
// The desktop toolkit for a program without a window, started only when a staff picture is drawn.
#include "melody/export/StaffPicture.h"

namespace tavrel {

class HeadlessToolkit {
 public:
  HeadlessToolkit() = default;
  ~HeadlessToolkit();  // stops the toolkit if it was started
  HeadlessToolkit(const HeadlessToolkit&) = delete;
  HeadlessToolkit& operator=(const HeadlessToolkit&) = delete;

  // A picture writer that starts the toolkit on its first picture; without a display every
  // picture fails with one line saying so and how to get one.
  StaffPictureWriter pictureWriter();

 private:
  bool start();

  enum class Started { notYet, yes, noDisplay } started = Started::notYet;
};

}  // namespace tavrel

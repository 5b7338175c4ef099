#pragma once
// The staff drawing itself, on any device context: the window's panel, a memory bitmap, an SVG file.
#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dc.h>

#include "melody/Key.h"

namespace tavrel {

// A picture of the whole drawing, in pixels: as wide as the window's 850 by 100 surface, and
// taller, since the clef and the lowest notes reach below it (the note on the second ledger line
// down to y = 128).
constexpr int staffPictureWidth = 850;
constexpr int staffPictureHeight = 140;

// The clef and the two note pictures; an invalid note picture is drawn as a plain head, a clef not
// at all.
struct StaffPictures {
  wxBitmap clef;
  wxBitmap upNote;
  wxBitmap downNote;
};

// The three pictures from the data folder (see findPicture); each missing one is named on standard error.
StaffPictures loadStaffPictures();

// The left edge of the note that starts at the eighth (0..31) of the four bars on a staff of the key,
// where its picture and its ledger lines start; a melody without lengths has its k-th note at 2k.
int noteLeft(int startEighth, const Key& key = Key{});

// Draws the five lines, the bar lines, the clef, the key's signature and the notes of the key that
// fit the four bars (with the accidentals the signature does not give) with the context's pen. The
// lengths are in eighths, one per note; without them every note is a quarter (at most 16 drawn).
// Quarter notes are the pictures; the other lengths are drawn with lines. The default key has no
// signature and keeps the notes where they always were.
void drawStaff(wxDC& dc, const StaffPictures& pictures, const std::vector<std::int8_t>& notes,
               const Key& key = Key{}, const std::vector<std::int8_t>& lengths = {});

}  // namespace tavrel

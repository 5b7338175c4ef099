#include "gui/StaffDrawing.h"

#include <algorithm>
#include <cstdlib>

#include <wx/brush.h>

#include "gui/Pictures.h"
#include "melody/NoteLength.h"
#include "melody/Pitch.h"

namespace tavrel {
namespace {

constexpr int staffLeft = 10;
constexpr int staffRight = 840;
constexpr int staffTop = 50;
constexpr int staffBottom = 98;
constexpr int lineDistance = 12;
constexpr int barWidth = 200;
constexpr int firstBarLine = 240;
constexpr int clefX = 15;
constexpr int clefY = 38;
// Four bars: sixteen quarter notes, or notes of other lengths up to that.
constexpr int staffEighths = eighthsPerMelody;
constexpr int notesPerBar = 4;
constexpr int noteDistance = 40;
constexpr int firstNoteX = 60;
// Staff step 0 (a1 of the default key) lies on the second ledger line below the staff; each step is
// half a line higher.
constexpr int lowestHeadHeight = 122;
constexpr int firstDownStep = 9;
// Where the head's centre lies below the top edge of each note picture.
constexpr int upNoteHeadOffset = 34;
constexpr int downNoteHeadOffset = 6;
// A ledger line reaches this far left and right of the note's left edge.
constexpr int ledgerBefore = 4;
constexpr int ledgerAfter = 20;
// The head drawn when a note picture is missing, its left edge at the note's x; drawn notes have it too.
constexpr int fallbackHeadWidth = 14;
constexpr int fallbackHeadHeight = 11;
// Drawn notes (eighth, dotted quarter, half) match the quarter-note pictures: a stem up from the
// head's right side or down from its left, as long as the pictures' stems.
constexpr int stemUpX = 14;
constexpr int stemDownX = 1;
constexpr int stemLength = 33;
// An eighth's flag leaves the stem's end and swings this far right and back toward the head.
constexpr int flagWidth = 8;
constexpr int flagDrop = 12;
// A dot sits this far right of the note's left edge, in the space above a head on a line.
constexpr int dotX = 18;
constexpr int dotSize = 4;

// Key signatures: the staff steps (above A3) of the sharps, in the order they are added (F C G D A
// E B), and of the flats (B E A D G C F), as the treble staff places them.
constexpr int sharpSteps[] = {12, 9, 13, 10, 7, 11, 8};
constexpr int flatSteps[] = {8, 11, 7, 10, 6, 9, 5};
constexpr int signatureX = 48;
constexpr int signatureDistance = 8;
// With a key signature the first bar's notes start after it and end no later than this.
constexpr int lastFirstBarNoteX = 196;
// An accidental's centre lies this far left of its note's left edge.
constexpr int accidentalBefore = 7;

int headHeight(int step) { return lowestHeadHeight - step * lineDistance / 2; }

// The accidentals, drawn as lines about a centre on the head's height: a sharp, a flat, a natural.
void drawSharp(wxDC& dc, int x, int y) {
  dc.DrawLine(x - 2, y - 8, x - 2, y + 8);
  dc.DrawLine(x + 2, y - 9, x + 2, y + 7);
  dc.DrawLine(x - 4, y - 2, x + 4, y - 4);
  dc.DrawLine(x - 4, y + 4, x + 4, y + 2);
}

void drawFlat(wxDC& dc, int x, int y) {
  dc.DrawLine(x - 3, y - 12, x - 3, y + 5);
  dc.DrawLine(x - 3, y + 5, x + 3, y);
  dc.DrawLine(x + 3, y, x + 2, y - 3);
  dc.DrawLine(x + 2, y - 3, x - 3, y - 1);
}

void drawNatural(wxDC& dc, int x, int y) {
  dc.DrawLine(x - 3, y - 10, x - 3, y + 4);
  dc.DrawLine(x + 3, y - 4, x + 3, y + 10);
  dc.DrawLine(x - 3, y - 2, x + 3, y - 4);
  dc.DrawLine(x - 3, y + 4, x + 3, y + 2);
}

void drawAccidental(wxDC& dc, int alter, int x, int y) {
  if (alter > 0) {
    drawSharp(dc, x, y);
  } else if (alter < 0) {
    drawFlat(dc, x, y);
  } else {
    drawNatural(dc, x, y);
  }
}

// Draws the key's signature after the clef; the number of its accidentals.
int drawKeySignature(wxDC& dc, const Key& key) {
  const int signature = keySignature(key);
  const int count = std::abs(signature);
  for (int i = 0; i < count; ++i) {
    const int step = signature > 0 ? sharpSteps[i] : flatSteps[i];
    drawAccidental(dc, signature > 0 ? 1 : -1, signatureX + signatureDistance * i, headHeight(step));
  }
  return count;
}

// Where each note's left edge lies by its start in eighths: a quarter note's width a beat, an eighth
// half of it; a key signature narrows the first bar.
class NotePlaces {
 public:
  explicit NotePlaces(int signatureCount)
      : firstX_(signatureCount == 0
                    ? firstNoteX
                    : std::max(firstNoteX, signatureX + signatureDistance * signatureCount + 14)),
        firstBarDistance_(signatureCount == 0 ? noteDistance
                                              : (lastFirstBarNoteX - firstX_) / (notesPerBar - 1)) {}

  int x(int eighths) const {
    const int beat = eighths / eighthsPerQuarter;
    if (beat < notesPerBar) {
      return firstX_ + firstBarDistance_ * eighths / eighthsPerQuarter;
    }
    return firstNoteX + noteDistance * (beat + beat / notesPerBar) +
           noteDistance * (eighths % eighthsPerQuarter) / eighthsPerQuarter;
  }

 private:
  int firstX_;
  int firstBarDistance_;
};

// An eighth, dotted quarter or half note, drawn with lines like the key signature: head, stem, and
// a flag or a dot.
void drawDrawnNote(wxDC& dc, int x, int height, int step, std::int8_t length) {
  const bool stemUp = step < firstDownStep;
  {
    const wxDCBrushChanger head(dc, length == half ? *wxTRANSPARENT_BRUSH : *wxBLACK_BRUSH);
    dc.DrawEllipse(x, height - fallbackHeadHeight / 2, fallbackHeadWidth, fallbackHeadHeight);
  }
  const int stemX = x + (stemUp ? stemUpX : stemDownX);
  const int stemEnd = height + (stemUp ? -stemLength : stemLength);
  dc.DrawLine(stemX, height, stemX, stemEnd);
  if (length == eighth) {
    // Two strokes a pixel apart, bending back toward the head.
    const int toward = stemUp ? 1 : -1;
    for (int thickness = 0; thickness < 2; ++thickness) {
      const int y = stemEnd + toward * thickness;
      dc.DrawLine(stemX, y, stemX + flagWidth, y + toward * flagDrop);
      dc.DrawLine(stemX + flagWidth, y + toward * flagDrop, stemX + flagWidth - 2, y + toward * (flagDrop + 6));
    }
  }
  if (length == dottedQuarter) {
    const bool onALine = step % 2 == 0;
    const int dotY = height - (onALine ? lineDistance / 2 : 0) - dotSize / 2;
    const wxDCBrushChanger dot(dc, *wxBLACK_BRUSH);
    dc.DrawEllipse(x + dotX, dotY, dotSize, dotSize);
  }
}

void drawNote(wxDC& dc, const StaffPictures& pictures, const Key& key, int x, std::int8_t note,
              std::int8_t length) {
  const NotatedPitch pitch = notatedPitch(key, note);
  const int step = staffStep(pitch);
  const bool stemUp = step < firstDownStep;
  const int height = headHeight(step);
  if (pitch.alter != signatureAlter(key, pitch.step)) {
    drawAccidental(dc, pitch.alter, x - accidentalBefore, height);
  }
  for (int l = 1; l <= (4 - step) / 2; ++l) {
    const int y = staffBottom + lineDistance * l;
    dc.DrawLine(x - ledgerBefore, y, x + ledgerAfter, y);
  }
  for (int m = 1; m <= (step - 12) / 2; ++m) {
    const int y = staffTop - lineDistance * m;
    dc.DrawLine(x - ledgerBefore, y, x + ledgerAfter, y);
  }
  if (length != quarter) {
    drawDrawnNote(dc, x, height, step, length);
    return;
  }
  const wxBitmap& picture = stemUp ? pictures.upNote : pictures.downNote;
  if (picture.IsOk()) {
    dc.DrawBitmap(picture, x, height - (stemUp ? upNoteHeadOffset : downNoteHeadOffset), true);
    return;
  }
  // Without its picture the note keeps its place on the staff as a plain head.
  const wxDCBrushChanger blackHead(dc, *wxBLACK_BRUSH);
  dc.DrawEllipse(x, height - fallbackHeadHeight / 2, fallbackHeadWidth, fallbackHeadHeight);
}

}  // namespace

int noteLeft(int startEighth, const Key& key) { return NotePlaces(std::abs(keySignature(key))).x(startEighth); }

StaffPictures loadStaffPictures() {
  StaffPictures pictures;
  pictures.clef = loadPicture("data/clef.png");
  pictures.upNote = loadPicture("data/quarter_note_1.png");
  pictures.downNote = loadPicture("data/quarter_note_2.png");
  return pictures;
}

void drawStaff(wxDC& dc, const StaffPictures& pictures, const std::vector<std::int8_t>& notes,
               const Key& key, const std::vector<std::int8_t>& lengths) {
  for (int i = 0; i < 5; ++i) {
    const int y = staffTop + lineDistance * i;
    dc.DrawLine(staffLeft, y, staffRight, y);
  }
  dc.DrawLine(staffLeft, staffTop, staffLeft, staffBottom);
  for (int j = 0; j < 4; ++j) {
    const int x = firstBarLine + barWidth * j;
    dc.DrawLine(x, staffTop, x, staffBottom);
  }
  if (pictures.clef.IsOk()) {
    dc.DrawBitmap(pictures.clef, clefX, clefY, true);
  }
  const NotePlaces places(drawKeySignature(dc, key));
  const std::vector<std::int8_t> noteLengths = lengthsOf(notes.size(), lengths);
  int time = 0;  // in eighths
  for (std::size_t k = 0; k < notes.size() && time < staffEighths; ++k) {
    drawNote(dc, pictures, key, places.x(time), notes[k], noteLengths[k]);
    time += noteLengths[k];
  }
}

}  // namespace tavrel

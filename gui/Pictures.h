#pragma once
// Finding and loading the staff's pictures.
#include <wx/bitmap.h>
#include <wx/string.h>

namespace tavrel {

// Where a picture given by its path relative to the data's parent (e.g. "data/clef.png") is found:
// the working directory first, then beside the executable (its "data" and "../data"), the source
// tree and the installed data folder. Empty when it is in none of them.
wxString findPicture(const wxString& relativePath);

// The picture as a bitmap with its transparency; when it is missing or unreadable, one line on
// standard error names it and the bitmap is not valid (IsOk() is false).
wxBitmap loadPicture(const wxString& relativePath);

}  // namespace tavrel

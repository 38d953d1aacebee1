// What the tests and this library ask of the fonts beyond the platform's own
// API.
#ifndef _FONT_PRIVATE_H
#define _FONT_PRIVATE_H

#ifndef ZZ_PLATFORM_PRIVATE
#error "for the host, the tests and the platform library only: not part of the platform's API"
#endif

#include <Font.h>

namespace BPrivate {

// Whether fontconfig (on Windows, GDI) has a face of this family itself,
// rather than a substitute for it. The system fonts take the first installed
// of Nimbus Sans, Liberation Sans (both with Helvetica's metrics, as the
// platform's own face) and DejaVu Sans; on Windows Arial, else the system's
// message font.
bool font_family_installed(const char* family);

// Makes be_plain_font and be_bold_font copies of these, as another platform's
// system fonts are (Haiku's: Noto Sans at 12 and 12), so that a test can lay
// out in them. Views and fonts made before keep theirs, and so does BFont(),
// which stays this platform's own plain font. Not while another thread draws.
void set_system_fonts(const BFont& plain, const BFont& bold);

} // namespace BPrivate

#endif

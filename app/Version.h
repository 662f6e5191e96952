#pragma once

// The version record of the executable, in one place. Plain macros, so that
// a Windows resource script can take them as they are.
#define SPINDL_PRODUCT_NAME "SPINDL"
#define SPINDL_INTERNAL_NAME "SPINDL"
#define SPINDL_ORIGINAL_FILENAME "SPINDL.EXE"
#define SPINDL_FILE_VERSION "1.00"
#define SPINDL_PRODUCT_VERSION "1.00"
#define SPINDL_COMPANY_NAME "SPINDL Project"
// The licence, as an SPDX expression (the text: LICENSE).
#define SPINDL_LICENSE "GPL-3.0-or-later"
// US English (0409) with the Windows Latin-1 code page (04E4 = 1252).
#define SPINDL_VERSION_LANGUAGE "040904E4"
#define SPINDL_VERSION_LANGUAGE_ID 0x0409
#define SPINDL_VERSION_CODE_PAGE 1252
// The numeric form of 1.00 for the resource's fixed part.
#define SPINDL_VERSION_NUMBERS 1, 0, 0, 0

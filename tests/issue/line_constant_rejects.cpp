// Compiled, not run: each REJECT case must stop the build with the named reason, and the ACCEPT
// case must build, which shows that the failures come from the text and not from the setup.
#include "issue/line_constant.h"

#if defined(REJECT_TOO_LONG)
constexpr const LineConstant& Tested =
    Line<u8"123456789012345678901234567890123456789012345678901234567890123456789012345678901">;
#elif defined(REJECT_TOO_LONG_FOR_79)
constexpr const LineConstant& Tested =
    Line79<u8"12345678901234567890123456789012345678901234567890123456789012345678901234567890">;
#elif defined(REJECT_NO_GLYPH)
constexpr const LineConstant& Tested = Line<u8"Magic Carpet \u2014 floppy version">;
#elif defined(REJECT_CONTROL_CHARACTER)
constexpr const LineConstant& Tested = Line<u8"Dark\tForces">;
#elif defined(REJECT_BAD_UTF8)
constexpr const LineConstant& Tested = Line<u8"Dark \xC3 Forces">;
#elif defined(ACCEPT)
constexpr const LineConstant& Tested =
    Line81<u8"█▀▄─■ 12345678901234567890123456789012345678901234567890123456789012345678901234">;
#else
#error "define one of the cases"
#endif

static_assert(Tested.Length > 0);

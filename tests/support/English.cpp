/*
 * Gives tests the built-in English string table from StringTable::ForLanguage, whatever the
 * machine's own language is.
 */
#include "tests/support/English.h"

#include "core/platform/Platform.h"
#include "core/res/StringTable.h"

namespace fenrow::test {

const StringTable& English()
{
    return StringTable::ForLanguage(fenrow::platform::kLangEnglish);
}

}  // namespace fenrow::test

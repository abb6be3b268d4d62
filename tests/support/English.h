#pragma once

class StringTable;

namespace fenrow::test {

// The built-in English table: the language the tests' expected texts are
// written in, whatever the machine's own language is.
const StringTable& English();

}  // namespace fenrow::test

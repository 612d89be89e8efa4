#pragma once

#include "screensaver/engine/resources/string_table.h"

#include <string>

namespace wf {

// The language code and the strings of the application's messages. Made on
// first use from the table under an empty name plus four built-in entries.
class Localisation {
public:
    static Localisation& registry();
    // Whether registry() has made it yet.
    static bool exists();

    const std::string& languageCode() const { return languageCode_; }
    void setLanguageCode(const std::string& code) { languageCode_ = code; }
    const StringTable& strings() const { return strings_; }

private:
    Localisation();

    std::string languageCode_ = "EN";
    StringTable strings_;
};

} // namespace wf

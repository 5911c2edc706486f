#include "line_damage.h"

#include <cstddef>
#include <string>

namespace orvex::simulate {

void damageLine(std::string& line, std::string& out, Random& rng) {
    switch (rng.integer(0, 5)) {
        case 0:  // cut short
            line.resize(static_cast<std::size_t>(rng.integer(1, 156)));
            break;
        case 1: {  // a character that is no hex digit inside a byte field
            const int field = rng.integer(1, 32);
            const int digit = rng.integer(0, 1);
            line[static_cast<std::size_t>(4 + 3 * field + digit)] = "GKQXZ?*-"[rng.integer(0, 7)];
            break;
        }
        case 2: {  // lower-case hex digits
            bool changed = false;
            for (std::size_t i = 7; i < 102; ++i)
                if (line[i] >= 'A' && line[i] <= 'F') {
                    line[i] = static_cast<char>(line[i] - 'A' + 'a');
                    changed = true;
                }
            if (!changed) line.replace(13, 2, "fe");  // byte 3, a sequence counter byte
            break;
        }
        case 3:  // receive time missing
            if (rng.chance(0.5))
                line.resize(144);
            else
                line.replace(144, 13, 13, ' ');
            break;
        case 4: {  // garbage bytes anywhere in the line
            const int count = rng.integer(1, 6);
            for (int k = 0; k < count; ++k) {
                const int at = rng.integer(0, 156);
                int value = rng.integer(1, 255);
                if (value == '\r' || value == '\n') value = 0x7F;
                line[static_cast<std::size_t>(at)] = static_cast<char>(value);
            }
            break;
        }
        default:  // an empty line ahead of the frame
            out += "\r\n";
            break;
    }
}

}  // namespace orvex::simulate

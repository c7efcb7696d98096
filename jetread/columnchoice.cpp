/*
 * Picks, in table order, the columns whose names match a requested field whatever the ASCII case;
 * a field that matches no column adds nothing.
 */
#include "columnchoice.h"

#include "jettext.h"
#include "pagefile.h"

#include <algorithm>

namespace virn::jetextract {

bool chooseColumns(const std::vector<ColumnType>& columns, const std::vector<std::string>& fields,
                   std::vector<std::size_t>& chosen, std::u16string& bad)
{
    chosen.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const std::string& f) {
            return isAsciiName(columns[i].name, f);
        });
        if (field == fields.end())
            continue;
        const bool text = columns[i].type == MDB_TEXT || columns[i].type == MDB_MEMO;
        // Only the first field, the key, may match a column that is not text or memo; a later
        // field on a numeric column, say, stops the choice.
        if (field != fields.begin() && !text) {
            bad = columns[i].name;
            return false;
        }
        chosen.push_back(i);
    }
    return true;
}

} // namespace virn::jetextract

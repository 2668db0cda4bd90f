/*
 * Pairs each PadElements entry with a pointer into fields, which must outlive the result.
 */
#include "padcheck/read_values.h"

namespace quilvern {

std::vector<NamedValue> ReadValues(const PadFieldValues& fields)
{
    std::vector<NamedValue> values;
    for (const PadElement& element : PadElements) values.push_back({element.Name, &(fields.*element.Field)});
    return values;
}

}  // namespace quilvern

// A table file (.TBL) read, its cells shown as text, and written back.

#include "shell/tables/logic/TableData.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvl::TTableFile table;
    if (!kvl::DecodeTableFile(kvlfuzz::Bytes(data, size), table))
        return 0;
    for (const kvl::TTableColumn& column : table.Columns)
        for (const long double v : column.Values)
            kvl::CellText(column, v);
    kvl::TTableFile back;
    if (!kvl::DecodeTableFile(kvl::EncodeTableFile(table), back))
        __builtin_trap();  // what was read must write back readable
    return 0;
}

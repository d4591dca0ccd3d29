// An input form (.KVD, or .KVX encoded) with a list file: the input holds the
// form, then after a zero byte the list file L.LIS; a form's first byte
// odd makes it an encoded .KVX.

#include "forms/logic/FormReader.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [form, list] = kvlfuzz::SplitAtZero(kvlfuzz::Bytes(data, size));
    kvlfuzz::WriteInput(QStringLiteral("L.LIS"), list);
    const bool encoded = !form.isEmpty() && (form[0] & 1);
    const QString path =
        kvlfuzz::WriteInput(encoded ? QStringLiteral("F.KVX") : QStringLiteral("F.KVD"), form);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(kvlfuzz::WorkDir());
    const kvl::TFormReadResult first = kvl::ReadFormFile(path, kvl::DefaultFormSlots());
    // A second reading starts from the slots the first one left.
    kvl::ReadFormFile(path, first.Slots);
    QDir::setCurrent(previous);
    return 0;
}

#include "shell/ChildForm.h"

namespace kvl {

TChildForm::TChildForm(int kind, QWidget* parent) : QMdiSubWindow(parent), Tag(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

}  // namespace kvl

// The kit itself may use Qt's dialog.
#include <QFileDialog>

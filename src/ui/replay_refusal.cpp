// The refusal box of a watched replay.
#include "replay_refusal.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace kvz {

void ShowReplayRefusal(const QString& reason) {
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                  QStringLiteral("This replay cannot be watched.\n\n%1").arg(reason), QMessageBox::Ok);
  box.exec();
}

}  // namespace kvz

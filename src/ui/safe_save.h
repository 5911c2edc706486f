// The window's and the batch render's files are written as the CSV export writes its own: in
// memory first, then through the safe replacement beside the target, never over an open log.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace orvex {
struct Session;
}

namespace orvex::ui {

// The files a session was loaded from (a log, or an archive's logs), which no export may replace.
std::vector<std::string> inputsOf(const Session& session);

// Writes bytes to path; empty on success, else the reason (as strerror gives it, or "that is the
// log itself").
QString saveBytes(const QString& path, const QByteArray& bytes,
                  const std::vector<std::string>& inputs = {});

}  // namespace orvex::ui

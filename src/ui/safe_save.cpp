// Saving through the export layer's safe replacement.
#include "ui/safe_save.h"

#include <QFile>
#include <new>

#include "export/file_replace.h"
#include "session/session.h"

namespace orvex::ui {

std::vector<std::string> inputsOf(const Session& session) {
    std::vector<std::string> inputs;
    // The log path, if any, followed by each archive file's path. saveBytes passes these to
    // replaceFileWith as the files it must not write over.
    if (!session.logPath.empty()) inputs.push_back(session.logPath);
    for (const LogFileSummary& f : session.archive.files) inputs.push_back(f.path);
    return inputs;
}

QString saveBytes(const QString& path, const QByteArray& bytes,
                  const std::vector<std::string>& inputs) {
    std::string reason;
    try {
        reason = replaceFileWith(QFile::encodeName(path).toStdString(), inputs,
                                 std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const std::bad_alloc&) {
        reason = "not enough memory";
    }
    return QString::fromLocal8Bit(reason.c_str());
}

}  // namespace orvex::ui

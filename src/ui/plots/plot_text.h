// Texts of the plot workspace: a parameter's name and unit for legends and axes, times in UTC.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <cmath>
#include <cstdint>
#include <string>

#include "decode/catalogue.h"
#include "ingest/display_text.h"
#include "session/derived_parameters.h"

namespace orvex::ui {

inline QString catalogueText(std::string_view singleByte) {
    return QString::fromStdString(displayText(singleByte)).trimmed();
}

// A derived parameter of the session, or nullptr.
inline const DerivedDefinition* derivedOf(int index, const Session* session) {
    return session != nullptr ? findDerived(*session, index) : nullptr;
}

inline QString unitOf(int index, const Session* session = nullptr) {
    if (const DerivedDefinition* d = derivedOf(index, session)) {
        return QString::fromStdString(d->unit).trimmed();
    }
    const ParameterEntry* entry = findParameter(index);
    return entry != nullptr ? catalogueText(entry->unit) : QString();
}

// "Battery Voltage [V] (#33)"; a derived parameter's texts come from its UTF-8 file.
inline QString parameterName(int index, const Session* session = nullptr) {
    if (const DerivedDefinition* d = derivedOf(index, session)) {
        QString name = QString::fromStdString(d->caption).trimmed();
        if (!d->unit.empty()) name += QStringLiteral(" [%1]").arg(unitOf(index, session));
        return name + QStringLiteral(" (#%1)").arg(index);
    }
    const ParameterEntry* entry = findParameter(index);
    if (entry == nullptr) return QStringLiteral("#%1").arg(index);
    QString name = catalogueText(entry->caption);
    if (!entry->unit.empty()) name += QStringLiteral(" [%1]").arg(catalogueText(entry->unit));
    return name + QStringLiteral(" (#%1)").arg(index);
}

// "2026-12-13 04:24:15 UTC", always with the date.
// A time no date can show (a hand-edited workspace may hold one) gives no date rather than an
// out-of-range conversion.
inline QString utcText(double seconds) {
    constexpr double kLargest = 9.0e15;  // well within qint64 and the dates QDateTime knows
    const QDateTime time =
        std::fabs(seconds) < kLargest
            ? QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC)
            : QDateTime{};
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" UTC");
}

inline QColor traceQColor(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

}  // namespace orvex::ui

// Reading and writing workspace files with Qt's JSON classes.
#include "ui/plots/workspace_file.h"

#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "ui/plots/plot_text.h"

namespace orvex::ui {
namespace {

const QString kFormat = QStringLiteral("orvex-plot-workspace");

QJsonObject rangeObject(const TimeRange& r, bool withText) {
    QJsonObject o{{QStringLiteral("from"), r.from}, {QStringLiteral("to"), r.to}};
    if (withText) {
        o.insert(QStringLiteral("fromText"), utcText(r.from));
        o.insert(QStringLiteral("toText"), utcText(r.to));
    }
    return o;
}

bool readRange(const QJsonValue& v, TimeRange& r) {
    const QJsonObject o = v.toObject();
    if (!o.value(QStringLiteral("from")).isDouble() || !o.value(QStringLiteral("to")).isDouble())
        return false;
    r = {o.value(QStringLiteral("from")).toDouble(), o.value(QStringLiteral("to")).toDouble()};
    return true;
}

bool readPanel(const QJsonObject& o, PlotPanelLayout& panel) {
    panel.xIndex = o.value(QStringLiteral("x")).toInt(0);
    for (const QJsonValue& t : o.value(QStringLiteral("traces")).toArray()) {
        const QJsonObject trace = t.toObject();
        if (!trace.value(QStringLiteral("index")).isDouble()) return false;
        const QColor colour(trace.value(QStringLiteral("colour")).toString());
        panel.traces.push_back({trace.value(QStringLiteral("index")).toInt(),
                                colour.isValid() ? (colour.rgb() & 0xFFFFFFu) : traceColour(0),
                                trace.value(QStringLiteral("visible")).toBool(true)});
    }
    for (const QJsonValue& r : o.value(QStringLiteral("fixedValueRanges")).toArray()) {
        TimeRange range;
        if (!readRange(r, range)) return false;
        panel.fixedValueRanges.push_back(range);
    }
    return true;
}

}  // namespace

QByteArray workspaceJson(const WorkspaceLayout& layout) {
    QJsonArray panels;
    for (const PlotPanelLayout& p : layout.panels) {
        QJsonArray traces, fixed;
        for (const PlotTrace& t : p.traces) {
            traces.append(QJsonObject{{QStringLiteral("index"), t.index},
                                      {QStringLiteral("colour"), traceQColor(t.colour).name()},
                                      {QStringLiteral("visible"), t.visible}});
        }
        for (const TimeRange& r : p.fixedValueRanges) fixed.append(rangeObject(r, false));
        QJsonObject panel{{QStringLiteral("x"), p.xIndex}, {QStringLiteral("traces"), traces}};
        if (!fixed.isEmpty()) panel.insert(QStringLiteral("fixedValueRanges"), fixed);
        panels.append(panel);
    }
    QJsonObject root{{QStringLiteral("format"), kFormat},
                     {QStringLiteral("version"), 1},
                     {QStringLiteral("panels"), panels}};
    if (layout.range) root.insert(QStringLiteral("range"), rangeObject(*layout.range, true));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool parseWorkspace(const QByteArray& json, WorkspaceLayout& layout, QString& error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        error = parseError.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormat) {
        error = QStringLiteral("not a plot workspace (format is not \"%1\")").arg(kFormat);
        return false;
    }
    WorkspaceLayout read;
    for (const QJsonValue& p : root.value(QStringLiteral("panels")).toArray()) {
        read.panels.emplace_back();
        if (!readPanel(p.toObject(), read.panels.back())) {
            error = QStringLiteral("a panel's trace or value range is incomplete");
            return false;
        }
    }
    TimeRange range;
    if (readRange(root.value(QStringLiteral("range")), range)) read.range = range;
    layout = std::move(read);
    return true;
}

bool saveWorkspace(const QString& path, const WorkspaceLayout& layout) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(workspaceJson(layout));
    return file.commit();
}

bool loadWorkspace(const QString& path, WorkspaceLayout& layout, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    return parseWorkspace(file.readAll(), layout, error);
}

}  // namespace orvex::ui

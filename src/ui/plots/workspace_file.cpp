// Reading and writing workspace files with Qt's JSON classes.
#include "ui/plots/workspace_file.h"

#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "decode/catalogue.h"
#include "ingest/input_file.h"
#include "ui/plots/plot_text.h"
#include "ui/safe_save.h"

namespace orvex::ui {
namespace {

// The parser refuses any document whose "format" is not exactly this text, including one without a
// "format" key.
const QString kFormat = QStringLiteral("orvex-plot-workspace");

QJsonObject rangeObject(const TimeRange& r, bool withText) {
    // The readable fromText and toText copies are written only for the chosen range. readRange
    // reads back only from and to.
    QJsonObject o{{QStringLiteral("from"), r.from}, {QStringLiteral("to"), r.to}};
    if (withText) {
        o.insert(QStringLiteral("fromText"), utcText(r.from));
        o.insert(QStringLiteral("toText"), utcText(r.to));
    }
    return o;
}

// The names of the range kinds in the file; a file without a kind (older ones) has fixed times.
constexpr std::pair<RangeKind, const char*> kRangeKinds[] = {
    {RangeKind::wholeLog, "wholeLog"}, {RangeKind::pass, "pass"},
    {RangeKind::lastHour, "lastHour"}, {RangeKind::lastDay, "last24h"},
    {RangeKind::fixed, "fixed"},
};

QJsonObject choiceObject(const RangeChoice& c) {
    QJsonObject o;
    // A fixed choice carries its times. A pass choice carries its number, e.g. pass 3 gives
    // {"kind":"pass","pass":3}. The other kinds carry only their name.
    if (c.kind == RangeKind::fixed) o = rangeObject(c.fixed, true);
    for (const auto& [kind, name] : kRangeKinds)
        if (kind == c.kind) o.insert(QStringLiteral("kind"), QLatin1String(name));
    if (c.kind == RangeKind::pass) o.insert(QStringLiteral("pass"), qint64(c.pass));
    return o;
}

bool readRange(const QJsonValue& v, TimeRange& r) {
    const QJsonObject o = v.toObject();
    // Both ends must be JSON numbers and finite. A string such as "6.5" is refused.
    if (!o.value(QStringLiteral("from")).isDouble() || !o.value(QStringLiteral("to")).isDouble())
        return false;
    r = {o.value(QStringLiteral("from")).toDouble(), o.value(QStringLiteral("to")).toDouble()};
    return std::isfinite(r.from) && std::isfinite(r.to);
}

// The parameter index a value names, or 0 when it names none (not a whole number, no parameter).
ParameterIndex parameterIn(const QJsonValue& v) {
    const double d = v.toDouble(-1);
    // Non-numbers become -1 and are refused. Whole numbers from 1 to 100000 pass on to the
    // catalogue check. For example, 33 is kept if the catalogue knows it, while 33.5, 0 or "33"
    // give 0.
    if (!v.isDouble() || d != std::floor(d) || d < 1 || d > 100000) return 0;
    const int index = static_cast<int>(d);
    // A derived index is known only once a session uses its file; the canvas leaves out those
    // it does not know.
    return findParameter(index) != nullptr || isDerivedIndex(index) ? index : 0;
}

// Empty when the panel was read, else what is wrong with it.
QString readPanel(const QJsonObject& o, PlotPanelLayout& panel) {
    const QJsonValue x = o.value(QStringLiteral("x"));
    // A missing x, or an x of 0, means the panel has no x parameter. Any other value, including a
    // string (read as -1), must name a parameter or the panel is refused.
    panel.xIndex = x.isUndefined() || x.toDouble(-1) == 0 ? 0 : parameterIn(x);
    if (!x.isUndefined() && x.toDouble(-1) != 0 && panel.xIndex == 0)
        return QStringLiteral("its x names no parameter");
    const QJsonArray traces = o.value(QStringLiteral("traces")).toArray();
    // The count is checked before any trace is read. A file with 137 traces in one panel fails
    // outright.
    if (traces.size() > kMaxPanelTraces)
        return QStringLiteral("it has %1 traces, more than %2")
            .arg(traces.size())
            .arg(kMaxPanelTraces);
    for (qsizetype i = 0; i < traces.size(); ++i) {
        const QJsonObject trace = traces.at(i).toObject();
        const QJsonValue index = trace.value(QStringLiteral("index"));
        // A trace with an unknown or missing index refuses the whole workspace, and its number
        // counts from 1. A bad index of 5000 in the first trace reads "trace 1 names no parameter
        // (index 5000)".
        if (parameterIn(index) == 0) {
            return QStringLiteral("trace %1 names no parameter (index %2)")
                .arg(i + 1)
                .arg(index.isDouble() ? QString::number(index.toDouble())
                                      : QStringLiteral("missing"));
        }
        // QColor parses names such as "#1f77b4". The mask keeps only the 24 RGB bits, giving
        // 0x1f77b4. A missing or unparsable colour falls back to traceColour(0), and a missing
        // "visible" counts as true.
        const QColor colour(trace.value(QStringLiteral("colour")).toString());
        panel.traces.push_back({parameterIn(index),
                                colour.isValid() ? (colour.rgb() & 0xFFFFFFu) : traceColour(0),
                                trace.value(QStringLiteral("visible")).toBool(true)});
    }
    const QJsonArray ranges = o.value(QStringLiteral("fixedValueRanges")).toArray();
    if (ranges.size() > kMaxPanelTraces) return QStringLiteral("it has too many value ranges");
    for (const QJsonValue& r : ranges) {
        TimeRange range;
        if (!readRange(r, range)) return QStringLiteral("a value range is incomplete");
        panel.fixedValueRanges.push_back(range);
    }
    return {};
}

// Empty when the range was read (none at all: the whole log), else what is wrong with it.
QString readChoice(const QJsonValue& v, RangeChoice& c) {
    c = {};
    if (v.isUndefined()) return {};
    const QJsonObject o = v.toObject();
    const QJsonValue kind = o.value(QStringLiteral("kind"));
    // A range object without a kind counts as fixed times, so it must then carry from and to.
    if (kind.isUndefined()) {
        c.kind = RangeKind::fixed;
    } else {
        // The name must match the table exactly and is case-sensitive. A kind that is not a string
        // reads as empty text and is refused as unknown.
        const auto found = std::find_if(std::begin(kRangeKinds), std::end(kRangeKinds),
                                        [&](const auto& k) { return kind.toString() == k.second; });
        if (found == std::end(kRangeKinds))
            return QStringLiteral(
                       "range: unknown kind \"%1\" (wholeLog, pass, lastHour, "
                       "last24h or fixed)")
                .arg(kind.toString());
        c.kind = found->first;
    }
    if (c.kind == RangeKind::fixed && !readRange(v, c.fixed))
        return QStringLiteral("range: fixed times need from and to");
    if (c.kind == RangeKind::pass) {
        // A missing pass reads as 0 and is refused. 3.5 and 0 fail, while 3 becomes pass 3.
        const double pass = o.value(QStringLiteral("pass")).toDouble(0);
        if (pass != std::floor(pass) || pass < 1 || pass > 1e9)
            return QStringLiteral("range: pass needs a pass number from 1");
        c.pass = static_cast<std::size_t>(pass);
    }
    return {};
}

}  // namespace

bool usesDerived(const WorkspaceLayout& layout) {
    for (const PlotPanelLayout& p : layout.panels) {
        // The x parameter counts as well as the traces.
        if (isDerivedIndex(p.xIndex)) return true;
        for (const PlotTrace& t : p.traces)
            if (isDerivedIndex(t.index)) return true;
    }
    return false;
}

QByteArray workspaceJson(const WorkspaceLayout& layout, const QString& derivedFile) {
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
        // The key is left out when a panel has no fixed value ranges, and readPanel reads a
        // missing key as an empty list.
        if (!fixed.isEmpty()) panel.insert(QStringLiteral("fixedValueRanges"), fixed);
        panels.append(panel);
    }
    QJsonObject root{{QStringLiteral("format"), kFormat},
                     {QStringLiteral("version"), 1},
                     {QStringLiteral("panels"), panels}};
    // The range is always written, so a saved file never falls back to the no-range case on
    // reading.
    root.insert(QStringLiteral("range"), choiceObject(layout.range));
    // The derived file is recorded only when both a file is named and the layout actually shows a
    // derived parameter.
    if (!derivedFile.isEmpty() && usesDerived(layout))
        root.insert(QStringLiteral("derived"), derivedFile);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool parseWorkspace(const QByteArray& json, WorkspaceLayout& layout, QString& error,
                    QString* derivedFile) {
    // Qt's JSON reader recurses once a level; a workspace is four levels deep.
    if (nestingDepth(std::string_view(json.constData(), std::size_t(json.size())), false) >
        kMaxNesting) {
        error =
            QStringLiteral("nested deeper than %1 levels; not a plot workspace").arg(kMaxNesting);
        return false;
    }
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
    // Everything is read into a local layout. A failure at any step leaves the caller's layout as
    // it was.
    WorkspaceLayout read;
    const QJsonArray panels = root.value(QStringLiteral("panels")).toArray();
    if (panels.size() > kMaxWorkspacePanels) {
        error =
            QStringLiteral("%1 panels, more than %2").arg(panels.size()).arg(kMaxWorkspacePanels);
        return false;
    }
    for (qsizetype i = 0; i < panels.size(); ++i) {
        read.panels.emplace_back();
        if (const QString why = readPanel(panels.at(i).toObject(), read.panels.back());
            !why.isEmpty()) {
            // Prefixes the panel's 1-based number to readPanel's reason, e.g. "panel 2: its x
            // names no parameter".
            error = QStringLiteral("panel %1: %2").arg(i + 1).arg(why);
            return false;
        }
    }
    if (const QString why = readChoice(root.value(QStringLiteral("range")), read.range);
        !why.isEmpty()) {
        error = why;
        return false;
    }
    layout = std::move(read);
    // Written only on success, and it is empty when the file has no "derived" key.
    if (derivedFile != nullptr) *derivedFile = root.value(QStringLiteral("derived")).toString();
    return true;
}

QString saveWorkspace(const QString& path, const WorkspaceLayout& layout,
                      const std::vector<std::string>& inputs, const QString& derivedFile) {
    // Returns saveBytes's result: empty on success, otherwise the reason.
    return saveBytes(path, workspaceJson(layout, derivedFile), inputs);
}

bool loadWorkspace(const QString& path, WorkspaceLayout& layout, QString& error,
                   QString* derivedFile) {
    std::string text;
    std::string reason;
    // The path goes to readSideFile in the file system's encoding. Its reason comes back decoded
    // the same way.
    if (!readSideFile(QFile::encodeName(path).toStdString(), text, reason)) {
        error = QString::fromLocal8Bit(reason.c_str());
        return false;
    }
    return parseWorkspace(QByteArray(text.data(), qsizetype(text.size())), layout, error,
                          derivedFile);
}

}  // namespace orvex::ui

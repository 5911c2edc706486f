// The plot workspace reader with fuzzed text: it never fails, a workspace it accepts stays within
// its bounds and names only parameters that exist or may be derived ones (1000-1999, checked
// against the derived file in use when the workspace is applied), and what it accepts is written
// back to a document that reads as the same workspace.
#include <cstddef>
#include <cstdint>
#include <string>

#include "decode/catalogue.h"
#include "decode/derived_file.h"
#include "fuzz_support.h"
#include "ui/plots/workspace_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    using fuzz::check;
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    WorkspaceLayout layout;
    QString error;
    if (!ui::parseWorkspace(json, layout, error)) {
        check(!error.isEmpty(), "refused without a reason", {});
        return 0;
    }
    check(layout.panels.size() <= std::size_t(ui::kMaxWorkspacePanels), "too many panels", {});
    const auto known = [](ParameterIndex index) {
        return findParameter(index) != nullptr || isDerivedIndex(index);
    };
    for (const PlotPanelLayout& panel : layout.panels) {
        check(panel.traces.size() <= std::size_t(ui::kMaxPanelTraces), "too many traces", {});
        check(panel.xIndex == 0 || known(panel.xIndex), "x names no parameter",
              std::to_string(panel.xIndex));
        for (const PlotTrace& t : panel.traces) {
            check(known(t.index), "a trace names no parameter", std::to_string(t.index));
        }
    }
    WorkspaceLayout again;
    check(ui::parseWorkspace(ui::workspaceJson(layout), again, error), "its own output refused",
          error.toStdString());
    check(again.panels == layout.panels, "written and read back, the panels differ", {});
    return 0;
}

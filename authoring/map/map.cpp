/*
 * Draws a quest's room graph with Graphviz. buildMap turns rooms into boxed nodes, groups ending
 * rooms in one dashed cluster, greys unreachable rooms, outlines rooms with error findings in red,
 * and draws each distinct exit as a styled arrow. mapDot writes that graph as DOT text without
 * laying it out; mapSvg lays it out and renders SVG through one shared context held under a mutex.
 * Quests above the room limit use sfdp with overlap removal, and their arrow labels appear only as
 * tooltips.
 */
#include "map.h"

#include "check.h"

#include <QStringList>

#include <gvc.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace virn::authoring {

namespace {

constexpr int kLevelledLayoutLimit = 400;

// Graphviz takes every text as a modifiable C string.
void set(void* object, const char* name, const QString& value)
{
    // Each string is copied into a writable buffer for the call. The empty last argument is the
    // default value agsafeset gives the attribute on objects that never set it.
    std::string key(name);
    std::string text = value.toStdString();
    std::string none;
    agsafeset(object, key.data(), text.data(), none.data());
}

// A text shown as it stands: Graphviz reads backslash sequences in labels.
QString plain(QString text)
{
    // Backslashes are doubled first, before anything else is replaced: `C:\x` becomes `C:\\x`.
    // Line breaks become spaces, so `a\nb` shows as `a b`.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// One Graphviz context for the whole program, and one drawing at a time. The text layout of
// Graphviz's pango plugin keeps, from one drawing to the next, a pointer to the font name of
// the last text it measured, which the context owns: a context freed after each drawing left
// the next one reading freed memory.
struct Graphviz
{
    std::mutex lock;
    std::unique_ptr<GVC_t, int (*)(GVC_t*)> context{gvContext(), gvFreeContext};
};

Graphviz& graphviz()
{
    // A function-local static, created on first use with thread-safe initialisation and never
    // recreated.
    static Graphviz instance;
    return instance;
}

struct GraphDeleter
{
    void operator()(Agraph_t* graph) const { agclose(graph); }
};
using GraphPtr = std::unique_ptr<Agraph_t, GraphDeleter>;

GraphPtr buildMap(const Quest& quest, const RoomGraph& graph, const std::vector<Finding>& findings)
{
    std::string name = "quest";
    // GraphPtr closes the graph when it goes out of scope, including when an exception is thrown.
    GraphPtr map(agopen(name.data(), Agdirected, nullptr));
    Agraph_t* g = map.get();
    set(g, "layout", layoutEngine(quest.roomCount()));
    set(g, "fontname", QStringLiteral("Liberation Sans"));
    const bool large = quest.roomCount() > kLevelledLayoutLimit;
    if (large) {
        // Overlap removal and the laying out of thousands of arrow labels take most of the
        // time on a large quest: the arrows keep their text as a tooltip only.
        set(g, "overlap", QStringLiteral("true"));
        set(g, "outputorder", QStringLiteral("edgesfirst"));
    } else {
        set(g, "rankdir", QStringLiteral("TB"));
        set(g, "nodesep", QStringLiteral("0.3"));
    }

    // Indexed by room − 1. Only error findings tied to a room (room > 0) are kept, each as "code:
    // message".
    std::vector<QStringList> errors(quest.rooms.size());
    for (const Finding& finding : findings) {
        if (finding.severity == Severity::Error && finding.room > 0)
            errors[size_t(finding.room - 1)]
                << finding.code + QStringLiteral(": ") + finding.message;
    }

    std::string endingsName = "cluster_endings";
    Agraph_t* endings = nullptr;
    std::vector<Agnode_t*> nodes;
    for (const Room& room : quest.rooms) {
        const auto i = size_t(room.number - 1);
        Agraph_t* owner = g;
        if (graph.ending[i]) {
            // The cluster is created only for the first ending room, so a quest with no endings
            // has none. Graphviz draws a subgraph as a box only when its name begins with
            // "cluster".
            if (!endings) {
                endings = agsubg(g, endingsName.data(), 1);
                set(endings, "label", QStringLiteral("Концовки"));
                set(endings, "style", QStringLiteral("dashed"));
                set(endings, "color", QStringLiteral("#808080"));
                set(endings, "rank", QStringLiteral("sink"));
            }
            owner = endings;
        }
        std::string id = "r" + std::to_string(room.number);
        Agnode_t* node = agnode(owner, id.data(), 1);
        // `nodes` is filled in the order of quest.rooms and later indexed by room number − 1, so
        // the rooms must be listed in number order starting at 1.
        nodes.push_back(node);
        set(node, "shape", QStringLiteral("box"));
        set(node, "style", QStringLiteral("rounded,filled"));
        set(node, "fontname", QStringLiteral("Liberation Sans"));
        set(node, "label", plain(QStringLiteral("%1. %2").arg(room.number).arg(room.title())));
        QString tooltip = QStringLiteral("ID ") + plain(room.idText());
        if (!errors[i].isEmpty())
            tooltip += QStringLiteral("; ") + plain(errors[i].join(QStringLiteral("; ")));
        set(node, "tooltip", tooltip);
        // The later checks override the earlier ones: an unreachable ending gets the grey fill but
        // keeps its double border, and an error's red border and text replace the grey.
        QString fill = QStringLiteral("white");
        if (graph.ending[i]) {
            fill = QStringLiteral("#fff4c0");
            set(node, "peripheries", QStringLiteral("2"));
        }
        if (!graph.reachable[i]) {
            fill = QStringLiteral("#e0e0e0");
            set(node, "fontcolor", QStringLiteral("#808080"));
            set(node, "color", QStringLiteral("#a0a0a0"));
        }
        if (!errors[i].isEmpty()) {
            set(node, "color", QStringLiteral("#d00000"));
            set(node, "fontcolor", QStringLiteral("#d00000"));
            set(node, "penwidth", QStringLiteral("2"));
        }
        set(node, "fillcolor", fill);
    }

    for (int room = 1; room <= quest.roomCount(); ++room) {
        std::vector<const Exit*> drawn;
        for (const Exit& exit : graph.exitsOf(room)) {
            // One arrow per action and target, whatever number of ways lead there.
            const bool again = std::any_of(drawn.begin(), drawn.end(), [&](const Exit* d) {
                return d->to == exit.to && d->source == exit.source && d->way == exit.way &&
                       d->ends == exit.ends;
            });
            if (again)
                continue;
            drawn.push_back(&exit);
            Agedge_t* edge =
                agedge(g, nodes[size_t(exit.from - 1)], nodes[size_t(exit.to - 1)], nullptr, 1);
            QString label = plain(exit.label);
            QStringList style;
            if (exit.source == 0)
                style << QStringLiteral("dashed");
            switch (exit.way) {
            case Way::Direct:
                break;
            case Way::FirstAlternative:
            case Way::SecondAlternative:
                style << QStringLiteral("dotted");
                label += exit.way == Way::FirstAlternative ? QStringLiteral(" (rand 1)")
                                                           : QStringLiteral(" (rand 2)");
                break;
            case Way::RandomRoom:
                style << QStringLiteral("dotted");
                label += QStringLiteral(" (rndm)");
                set(edge, "color", QStringLiteral("#2050b0"));
                break;
            }
            if (exit.ends) {
                style << QStringLiteral("bold");
                label += QStringLiteral(" (end)");
            }
            if (!style.isEmpty())
                set(edge, "style", style.join(u','));
            set(edge, "fontname", QStringLiteral("Liberation Sans"));
            set(edge, "fontsize", QStringLiteral("10"));
            // On a large map the label is only a tooltip, which spares the layout the placing of
            // every label.
            if (!large)
                set(edge, "label", label);
            set(edge, "tooltip", label);
        }
    }
    return map;
}

} // namespace

QString layoutEngine(int roomCount)
{
    // 400 rooms or fewer use dot; 401 and more use sfdp.
    return roomCount <= kLevelledLayoutLimit ? QStringLiteral("dot") : QStringLiteral("sfdp");
}

QByteArray mapDot(const Quest& quest, const RoomGraph& graph, const std::vector<Finding>& findings)
{
    GraphPtr map = buildMap(quest, graph, findings);
    char* buffer = nullptr;
    size_t size = 0;
    // open_memstream writes into a growing heap buffer; `buffer` and `size` are valid only after
    // fclose, and the buffer is released with free.
    std::FILE* stream = open_memstream(&buffer, &size);
    if (!stream)
        throw std::runtime_error("open_memstream");
    agwrite(map.get(), stream);
    std::fclose(stream);
    QByteArray text(buffer, static_cast<qsizetype>(size));
    std::free(buffer);
    return text;
}

QByteArray mapSvg(const Quest& quest, const RoomGraph& graph, const std::vector<Finding>& findings)
{
    Graphviz& drawing = graphviz();
    // The lock is held through building, layout, rendering and freeing, so only one drawing uses
    // the shared context at a time.
    const std::lock_guard<std::mutex> guard(drawing.lock);
    GVC_t* const context = drawing.context.get();
    GraphPtr map = buildMap(quest, graph, findings);
    // Only errors from the library are reported; warnings are not.
    agseterr(AGERR);
    const std::string engine = layoutEngine(quest.roomCount()).toStdString();
    if (gvLayout(context, map.get(), engine.c_str()) != 0)
        throw std::runtime_error("layout");
    char* data = nullptr;
    unsigned int length = 0;
    const int rendered = gvRenderData(context, map.get(), "svg", &data, &length);
    QByteArray svg;
    if (rendered == 0)
        svg = QByteArray(data, static_cast<qsizetype>(length));
    // The render data and the layout are freed before a render failure is thrown, so the shared
    // context is left ready for the next drawing.
    gvFreeRenderData(data);
    gvFreeLayout(context, map.get());
    if (rendered != 0)
        throw std::runtime_error("render");
    return svg;
}

} // namespace virn::authoring

// Writes the help pages from the components themselves: each catalogued component is created as the program creates
// it, and its pins, properties and methods go into scada/help/<ProgID>.html, with scada/help/index.html listing them.
//   talvane-helpgen [--out FOLDER] [ProgID...]   only the named components when given; the index always lists all
#include "base/contract.h"
#include "host/panes/property_editors.h"
#include "host/project/catalogue.h"
#include "host/project/pin_types.h"
#include "host/project/property_set.h"
#include "platform/automation/registry.h"
#include "platform/window/post.h"

#include <QApplication>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace {

namespace event = jov::event;

using jov::dispid::kUniqueIdent;
// The control id handed to CreateControl. Describe has one control alive at a time, each in its
// own view, so one number serves for all.
constexpr int kControlId = 34000;
// The members that every component inherits from its base class use these ids, and no component's own member does.
constexpr tv::DispId kFirstCommonId = 200, kLastCommonId = 299;

// Both ends belong to the range: 200 and 299 are common, 199 and 300 are a component's own. The
// answer decides which section of the page a member goes to.
bool IsCommon(tv::DispId id) {
    return id >= kFirstCommonId && id <= kLastCommonId;
}

// One pin as the component published it. Side and type stay plain numbers here and are turned into
// words only when the page is written, so an unknown number is kept and not lost.
struct Pin {
    std::int32_t number = 0;
    QString name;
    QString description;
    std::int32_t side = 0;
    std::int32_t type = 0;
};

// One row of a property table, with type and value already in display form but not yet escaped for
// HTML. The value is empty when it could not be read.
struct Property {
    QString name;
    QString type;
    QString value;
    QString doc;
    bool readOnly = false;
    bool common = false;
};

// One row of a method table. The parameters hold type names only, in the order of the call.
struct Method {
    QString name;
    QString result;
    QStringList params;
    QString doc;
    bool common = false;
};

// What Describe learnt about one component. When error is set the lists are empty, and
// ComponentPage writes the error in their place.
struct Described {
    QString error;  // why the component could not be created; empty when it was
    std::vector<Pin> pins;
    std::vector<Property> properties;
    std::vector<Method> methods;
};

// Answers an event by writing through one of its by-reference arguments. An argument that is
// absent or passed by value is skipped, since there is nowhere to put the answer.
void Put(std::span<tv::Variant> args, std::size_t index, tv::Variant value) {
    if (index < args.size() && args[index].IsByRef()) args[index].Deref() = std::move(value);
}

// The host's side of one new instance: the kind of view it sits on, and the pins it publishes.
class Site final : public tv::ControlSite {
public:
    // The view kind is fixed for the site's life, because the component may ask for it as soon as
    // it is created.
    explicit Site(bool operatorView) : operatorView_(operatorView) {}
    std::vector<Pin> pins;

    // Called by the component, both while it is being created and when Describe asks for its pins.
    // Events without a branch here are left unanswered.
    void OnControlEvent(tv::Control&, tv::DispId id, std::span<tv::Variant> args) override {
        if (id == event::kDefineView) {
            // 1 stands for the operator's view and 0 for the scheme.
            Put(args, 0, std::int32_t{operatorView_ ? 1 : 0});
        } else if (id == event::kContactPinInformation && args.size() >= 8) {
            // The size check above covers index 7, the highest one read. An argument that does not
            // convert becomes 0 or an empty string, so a missing pin number turns into 0 and is
            // dropped by the next test.
            Pin pin{.number = args[1].ToInt32().value_or(0),
                    .name = args[2].ToText().value_or(QString()),
                    .description = args[3].ToText().value_or(QString()),
                    .side = args[6].ToInt32().value_or(0),
                    .type = args[7].ToInt32().value_or(0)};
            if (pin.number < 1) return;
            // A component may publish a pin again, for instance with a changed name. The later
            // data replaces the earlier in place, so a number occurs once in the list and once on
            // the page.
            auto same = std::find_if(pins.begin(), pins.end(), [&](const Pin& p) { return p.number == pin.number; });
            if (same != pins.end())
                *same = std::move(pin);
            else
                pins.push_back(std::move(pin));
        } else if (id == event::kGetScrollPosition || id == event::kGetViewOffsets) {
            // The view here is never scrolled or shifted, so both coordinates are zero.
            Put(args, 0, std::int32_t{0});
            Put(args, 1, std::int32_t{0});
        }
    }

private:
    bool operatorView_;
};

// A default that names a folder of whoever writes the pages is given by the folder's rule, which holds on every
// machine: the user's configuration and data folders as their variables, the rest of the home folder as "~".
QString FolderRules(QString text) {
    // The order matters: the first three folders usually lie inside the home folder. With home
    // /home/u, "/home/u/.config/JOV/a.xml" becomes "$XDG_CONFIG_HOME/JOV/a.xml"; were home
    // replaced first, the text would start with "~/.config" and the configuration folder would no
    // longer be found in it.
    const std::pair<QStandardPaths::StandardLocation, const char*> kRules[] = {
        {QStandardPaths::GenericConfigLocation, "$XDG_CONFIG_HOME"},
        {QStandardPaths::GenericDataLocation, "$XDG_DATA_HOME"},
        {QStandardPaths::GenericCacheLocation, "$XDG_CACHE_HOME"},
        {QStandardPaths::HomeLocation, "~"},
    };
    for (const auto& [location, rule] : kRules) {
        const QString folder = QStandardPaths::writableLocation(location);
        // An empty name would match at every position and "/" is part of any absolute path, so
        // neither can stand for a folder of the user.
        if (folder.isEmpty() || folder == u"/") continue;
        // Only whole folder names: the home folder /root is not the start of /rooted.
        for (qsizetype at = text.indexOf(folder); at >= 0; at = text.indexOf(folder, at + 1)) {
            // The folder counts when the text ends right after it or goes on with a slash. The
            // length is tested first, so text[end] is not read past the end.
            const qsizetype end = at + folder.size();
            if (end < text.size() && text[end] != u'/') continue;
            // The search goes on one character after this position, inside the rule just inserted,
            // so a second path later in the same text is replaced too.
            text.replace(at, folder.size(), QString::fromUtf8(rule));
        }
    }
    return text;
}

// A value as the page shows it: a colour as the property grid gives it, red; green; blue.
QString ValueText(const tv::Variant& variant, const QString& typeName) {
    // A value may come as a reference to another variant; its type and content are taken from the
    // target.
    const tv::Variant& v = variant.Deref();
    // The type name decides here, because a colour's variant holds an ordinary number. A value
    // that does not convert to a number goes on to the general cases below.
    if (typeName == u"OLE_COLOR")
        if (const auto ref = v.ToInt32()) return tv::ColorText(static_cast<std::uint32_t>(*ref));
    switch (v.Type()) {
        case tv::VarType::Bool:
            return v.ToBool().value_or(false) ? QStringLiteral("True") : QStringLiteral("False");
        case tv::VarType::R4:
            // Seven digits are what a float can carry: 0.1f widened to double is
            // 0.100000001490116, and prints as 0.1. For a double, 15 digits do the same.
            return QString::number(v.ToDouble().value_or(0), 'g', 7);
        case tv::VarType::R8:
            return QString::number(v.ToDouble().value_or(0), 'g', 15);
        case tv::VarType::BStr:
            // The quotes set a text apart from the other values and make an empty one visible as
            // «». Only texts can name a folder, so only they go through FolderRules.
            return u'«' + FolderRules(v.ToText().value_or(QString())) + u'»';
        default:
            return v.ToText().value_or(QString());
    }
}

// A member's type as the property grid and the project file name it; a colour is told from a plain number by its name.
QString TypeName(tv::VarType type, const QString& member = {}) {
    // The property set's own name comes first, so the page agrees with the grid. The switch below
    // covers types for which it has no name, such as a method's void result; what is left shows as
    // a dash.
    QString name = tv::ComponentPropertySet::TypeNameOf(type, member);
    if (!name.isEmpty()) return name;
    switch (type) {
        case tv::VarType::Void:
            return QStringLiteral("void");
        case tv::VarType::Variant:
            return QStringLiteral("VARIANT");
        case tv::VarType::Dispatch:
            return QStringLiteral("IDispatch*");
        case tv::VarType::UI1:
            return QStringLiteral("BYTE");
        case tv::VarType::Array:
            return QStringLiteral("SAFEARRAY");
        case tv::VarType::Typed:
            return QStringLiteral("VARIANT");
        default:
            return QStringLiteral("—");
    }
}

// What a type holds, in the words of whoever writes a project rather than a component.
QString PlainWord(const QString& typeName) {
    // Built once, on the first call, and then shared. The keys are the names TypeName gives, so a
    // type renamed there needs the same change here, or its cell loses the plain word.
    static const std::map<QString, const char*> kWords = {
        {QStringLiteral("LPCOLESTR"), "текст"},
        {QStringLiteral("VARIANT_BOOL"), "флаг"},
        {QStringLiteral("OLE_COLOR"), "цвет"},
        {QStringLiteral("short"), "целое число"},
        {QStringLiteral("long"), "целое число"},
        {QStringLiteral("int"), "целое число"},
        {QStringLiteral("LONGLONG"), "целое число"},
        {QStringLiteral("BYTE"), "целое число"},
        {QStringLiteral("WORD"), "целое число без знака"},
        {QStringLiteral("DWORD"), "целое число без знака"},
        {QStringLiteral("UINT"), "целое число без знака"},
        {QStringLiteral("ULONGLONG"), "целое число без знака"},
        {QStringLiteral("float"), "число"},
        {QStringLiteral("double"), "число"},
        {QStringLiteral("DATE"), "дата и время"},
        {QStringLiteral("SAFEARRAY"), "массив чисел или текстов"},
        {QStringLiteral("VARIANT"), "значение любого типа"},
        {QStringLiteral("IDispatch*"), "объект"},
    };
    const auto word = kWords.find(typeName);
    // An empty answer is normal, for void or the dash for example: TypeCell then shows the name
    // alone.
    return word == kWords.end() ? QString() : QString::fromUtf8(word->second);
}

// Creates the component in a view of its own, reads its members, has it publish its pins, and
// takes it down again. It does not fail as a whole: a component that cannot be created comes back
// with error set, so that the remaining pages are still written.
Described Describe(const tv::CatalogueEntry& entry) {
    Described d;
    const auto classId = tv::classes::ClassIdFromProgId(entry.progId);
    if (!classId) {
        d.error = QStringLiteral("класс не зарегистрирован");
        return d;
    }
    QString error;
    std::unique_ptr<tv::Control> control = tv::classes::Create(*classId, &error);
    if (control == nullptr) {
        // The library's own reason is preferred; the general sentence keeps error from being
        // empty, which would pass for success.
        d.error = error.isEmpty() ? QStringLiteral("библиотека не создала компонент") : error;
        return d;
    }
    // A component without a scheme view exists only on the operator's screen.
    const bool operatorView = !entry.inDesign;
    // Handed to CreateControl by address and called back from then on, so it has to outlive the
    // control.
    Site site(operatorView);
    tv::Window view;
    view.CreateWindowAs(nullptr, 0, tv::Rect::FromSize(0, 0, 1600, 1200), false);
    control->InitNew();
    // The members are read only after this succeeds, so that the values on the page come from a
    // component that is fully set up.
    if (!control->CreateControl(&view, &site, kControlId, tv::Rect{}, true)) {
        d.error = QStringLiteral("компонент отказался создать своё окно");
        view.DestroyWindow();
        return d;
    }

    const tv::TypeInfo& info = control->GetTypeInfo();
    for (const tv::VarInfo& v : info.Variables()) {
        tv::Variant value;
        // A property that cannot be read keeps its row, with an empty value cell.
        const bool read = Succeeded(control->GetProperty(v.id, value));
        // The member's name goes along because it is what tells a colour from a plain number.
        const QString type = TypeName(v.type, v.name);
        d.properties.push_back(
            {v.name, type, read ? ValueText(value, type) : QString(), v.doc, v.readOnly, IsCommon(v.id)});
    }
    // Maps the bare name to an index in d.properties. An index stays right when the vector grows
    // and moves its elements, which a pointer would not.
    std::map<QString, std::size_t> accessors;  // a property served by functions appears once
    for (const tv::FuncInfo& f : info.Functions()) {
        QStringList params;
        for (tv::VarType p : f.params)
            params << TypeName(p);
        // Methods are never merged by name: two with the same name give two rows.
        if (f.kind == tv::InvokeKind::Method) {
            d.methods.push_back({f.name, TypeName(f.result), params, f.doc, IsCommon(f.id)});
            continue;
        }
        // The getter and setter of one property arrive as separate functions. The first makes the
        // row; a setter that follows a getter only takes back the read-only mark.
        if (accessors.contains(f.name)) {
            if (f.kind == tv::InvokeKind::PropertyPut) d.properties[accessors[f.name]].readOnly = false;
            continue;
        }
        Property p{
            .name = f.name, .doc = f.doc, .readOnly = f.kind == tv::InvokeKind::PropertyGet, .common = IsCommon(f.id)};
        if (f.kind == tv::InvokeKind::PropertyGet) {
            // A getter's type is its result; a setter has its value as the last parameter, so the
            // other branch takes the type from there.
            p.type = TypeName(f.result, f.name);
            tv::Variant value;
            // A getter with parameters needs an index to give a value, so there is no single
            // default to show and the cell stays empty.
            if (f.params.empty() && Succeeded(control->GetProperty(f.id, value))) p.value = ValueText(value, p.type);
        } else {
            p.type = f.params.empty() ? QStringLiteral("—") : TypeName(f.params.back(), f.name);
        }
        // An indexed property shows its index types, for example Item[long]. The map below is
        // still keyed by the bare name, so that the setter finds this row.
        if (!params.isEmpty() && f.kind == tv::InvokeKind::PropertyGet)
            p.name += u'[' + params.join(QStringLiteral(", ")) + u']';
        // The size before push_back is the index the new row is about to get.
        accessors[f.name] = d.properties.size();
        d.properties.push_back(std::move(p));
    }
    // Identified, the instance publishes its pins; the properties above are still as a new instance has them.
    control->PutProperty(kUniqueIdent, static_cast<std::int32_t>(control->Handle()));
    // The component answers by raising pin events, which Site::OnControlEvent gathers in
    // site.pins.
    control->SendMessage(jov::message::kPublishPins, tv::WParam{0}, tv::LParam{1});
    control->Close();
    // The control was declared before the site and the view, so at the end of the scope it would
    // be destroyed after them. Resetting it here ends it while both still exist.
    control.reset();
    view.DestroyWindow();
    // Messages still waiting are delivered now, so that they do not run into the description of
    // the next component.
    tv::DeliverPostedMessages();
    // The page lists pins by number, whatever order they were published in. The site keeps numbers
    // distinct, so no two compare equal.
    std::sort(site.pins.begin(), site.pins.end(), [](const Pin& a, const Pin& b) { return a.number < b.number; });
    d.pins = std::move(site.pins);
    return d;
}

// Text from the catalogue or from a component must pass through here before it enters a page: a
// type such as SAFEARRAY<long> would otherwise be read as a tag.
QString Esc(const QString& text) {
    return text.toHtmlEscaped();
}

// A member's type as a cell shows it: the name that scripts and the grid use, and what it holds in plain words.
QString TypeCell(const QString& typeName) {
    const QString word = PlainWord(typeName);
    const QString name = QStringLiteral("<code>%1</code>").arg(Esc(typeName));
    return word.isEmpty() ? name : name + QStringLiteral(" <span class=\"ro\">%1</span>").arg(word);
}

// The type shown for a pin. The editor's names stop short of the structure pins, which a reader of the help still
// needs told apart from each other and from a forbidden type.
QString TypeName(std::int32_t type) {
    // This overload takes a pin's number, while the one above takes a variant type; the argument's
    // type alone chooses between them.
    if (type == static_cast<std::int32_t>(jov::PinType::OUT_STRUCTURE)) return QStringLiteral("OUT_STRUCTURE");
    if (type == static_cast<std::int32_t>(jov::PinType::IN_STRUCTURE)) return QStringLiteral("IN_STRUCTURE");
    return tv::GetPinTypeName(type);
}

QString SideName(std::int32_t side) {
    // The number comes from the component and may match no side; the switch then falls through to
    // the dash after it.
    switch (static_cast<jov::PinSide>(side)) {
        case jov::PinSide::Left:
            return QStringLiteral("слева");
        case jov::PinSide::Right:
            return QStringLiteral("справа");
        case jov::PinSide::Top:
            return QStringLiteral("сверху");
        case jov::PinSide::Bottom:
            return QStringLiteral("снизу");
    }
    return QStringLiteral("—");
}

// Page puts this into each page, so a page needs no other file to look right. The class names are
// the ones the functions below write: lead, meta, note, n, ro, empty and components.
const char* const kStyle = R"(
body { font: 15px/1.5 "Segoe UI", "Noto Sans", "DejaVu Sans", sans-serif; color: #222; margin: 0; background: #f4f5f7; }
main { max-width: 960px; margin: 0 auto; padding: 24px 32px 40px; background: #fff; min-height: 100vh;
       box-sizing: border-box; box-shadow: 0 0 12px rgba(0,0,0,.08); }
nav a { color: #2a5db0; text-decoration: none; font-size: 13px; }
h1 { font-size: 26px; margin: 12px 0 4px; color: #1b3a6b; }
h2 { font-size: 18px; margin: 28px 0 8px; color: #1b3a6b; border-bottom: 2px solid #dfe6f1; padding-bottom: 4px; }
.lead { font-size: 16px; margin: 4px 0 12px; }
.meta { color: #666; font-size: 13px; margin: 0; }
.meta code { color: #444; }
.note { background: #fff4e5; border-left: 4px solid #f0a030; padding: 8px 12px; }
table { border-collapse: collapse; width: 100%; font-size: 14px; margin-bottom: 12px; }
th { text-align: left; background: #eef2f8; color: #333; font-weight: 600; }
th, td { padding: 5px 10px; border-bottom: 1px solid #e3e6ea; vertical-align: top; }
tr:nth-child(even) td { background: #fafbfc; }
td.n { text-align: right; width: 2em; color: #666; }
code { font-family: "DejaVu Sans Mono", monospace; font-size: 13px; }
.ro { color: #888; font-size: 12px; }
.empty { color: #888; font-style: italic; }
ul.components { columns: 2; padding-left: 20px; }
ul.components li { break-inside: avoid; }
ul.components a { color: #2a5db0; text-decoration: none; }
)";

// Wraps a finished body into a whole document. The title is plain text and is escaped here; the
// body is markup and must come with its texts already escaped. The three values go in with a
// single arg call, which does not look for markers in inserted text, so a "%1" in some description
// stays as written.
QString Page(const QString& title, const QString& body) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
               "<style>%2</style>\n</head>\n<body>\n<main>\n%3</main>\n</body>\n</html>\n")
        .arg(Esc(title), QString::fromUtf8(kStyle), body);
}

// Writes the rows that keep accepts, in the order of the vector. The heading row is written even
// when nothing is accepted, so ComponentPage checks for own properties before calling.
template <class Keep>
QString PropertyTable(const std::vector<Property>& properties, Keep keep) {
    QString b = QStringLiteral("<table>\n<tr><th>Имя</th><th>Тип</th><th>По умолчанию</th><th>Описание</th></tr>\n");
    for (const Property& p : properties) {
        if (!keep(p)) continue;
        const QString ro = p.readOnly ? QStringLiteral(" <span class=\"ro\">только чтение</span>") : QString();
        // One arg call for all five cells, for the same reason as in Page: a "%2" in a default
        // value must not be filled with another cell. TypeCell returns markup and is therefore not
        // escaped again.
        b += QStringLiteral("<tr><td><code>%1</code>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>\n")
                 .arg(Esc(p.name), ro, TypeCell(p.type), Esc(p.value), Esc(p.doc));
    }
    return b + QStringLiteral("</table>\n");
}

// Same filter as PropertyTable, but with no accepted method the result is empty, so it can be
// appended without a check.
template <class Keep>
QString MethodTable(const std::vector<Method>& methods, Keep keep) {
    if (std::none_of(methods.begin(), methods.end(), keep)) return {};
    QString b = QStringLiteral("<table>\n<tr><th>Вызов</th><th>Результат</th><th>Описание</th></tr>\n");
    for (const Method& m : methods) {
        if (!keep(m)) continue;
        QStringList params;
        for (const QString& param : m.params)
            params << TypeCell(param);
        // The parameters are joined from finished cells, so they are markup already; only the name
        // and the description are escaped here.
        b += QStringLiteral("<tr><td><code>%1</code>(%2)</td><td>%3</td><td>%4</td></tr>\n")
                 .arg(Esc(m.name), params.join(QStringLiteral(", ")), TypeCell(m.result), Esc(m.doc));
    }
    return b + QStringLiteral("</table>\n");
}

// Puts one page together: the head from the catalogue entry, then pins, own properties, own
// methods and the common members from the description. With d.error set only the head and a note
// are written, which still gives the link in the index a page to open.
QString ComponentPage(const tv::CatalogueEntry& e, const QString& group, const Described& d) {
    QString b;
    b += QStringLiteral("<nav><a href=\"index.html\">← Все компоненты</a></nav>\n");
    b += QStringLiteral("<h1>%1</h1>\n").arg(Esc(e.name));
    if (!e.help.isEmpty()) b += QStringLiteral("<p class=\"lead\">%1</p>\n").arg(Esc(e.help));
    // The last case takes whatever has no scheme view, which agrees with Describe creating such an
    // entry for the operator's screen.
    const QString views = e.inDesign && e.inOperate ? QStringLiteral("схема и вид оператора")
                          : e.inDesign              ? QStringLiteral("только схема")
                                                    : QStringLiteral("только вид оператора");
    b += QStringLiteral("<p class=\"meta\">Группа: %1 · Идентификатор: <code>%2</code> · Где работает: %3</p>\n")
             .arg(Esc(group), Esc(e.progId), views);
    if (!d.error.isEmpty()) {
        b += QStringLiteral(
                 "<p class=\"note\">Компонент не удалось создать (%1), поэтому его контакты и свойства "
                 "здесь не описаны.</p>\n")
                 .arg(Esc(d.error));
        return Page(e.name, b);
    }
    b += QStringLiteral("<h2>Контакты</h2>\n");
    if (d.pins.empty()) {
        b += QStringLiteral("<p class=\"empty\">У компонента нет контактов.</p>\n");
    } else {
        b += QStringLiteral("<table>\n<tr><th>№</th><th>Имя</th><th>Тип</th><th>Сторона</th><th>Описание</th></tr>\n");
        for (const Pin& p : d.pins) {
            // Odd type numbers are outputs and even ones inputs: type 20 gives 20 % 2 = 0 and is
            // shown as an input.
            const QString direction = p.type % 2 == 1 ? QStringLiteral("выход") : QStringLiteral("вход");
            // The number is filled in first and adds digits only, so the second call finds just
            // the markers %2 to %6 and takes its five values in that order.
            b += QStringLiteral(
                     "<tr><td class=\"n\">%1</td><td>%2</td><td><code>%3</code> <span class=\"ro\">%4</span>"
                     "</td><td>%5</td><td>%6</td></tr>\n")
                     .arg(p.number)
                     .arg(p.name.isEmpty() ? QStringLiteral("—") : Esc(p.name), Esc(TypeName(p.type)), direction,
                          SideName(p.side), Esc(p.description));
        }
        b += QStringLiteral("</table>\n");
    }
    // Generic, so that one pair of filters serves properties and methods alike; it needs only a
    // common field in the item.
    const auto own = [](const auto& item) { return !item.common; };
    const auto common = [](const auto& item) { return item.common; };
    b += QStringLiteral("<h2>Свойства</h2>\n");
    if (std::none_of(d.properties.begin(), d.properties.end(), own))
        b += QStringLiteral("<p class=\"empty\">Собственных свойств у компонента нет.</p>\n");
    else
        b += PropertyTable(d.properties, own);
    if (std::any_of(d.methods.begin(), d.methods.end(), own))
        b += QStringLiteral("<h2>Методы</h2>\n") + MethodTable(d.methods, own);
    // Either kind is enough to open the section.
    if (std::any_of(d.properties.begin(), d.properties.end(), common) ||
        std::any_of(d.methods.begin(), d.methods.end(), common)) {
        b += QStringLiteral(
            "<h2>Общие свойства и методы</h2>\n<p class=\"meta\">Они есть у каждого компонента; "
            "через них программа размещает компонент, связывает его контакты и запускает "
            "его.</p>\n");
        b += PropertyTable(d.properties, common) + MethodTable(d.methods, common);
    }
    return Page(e.name, b);
}

// Walks the flat catalogue, where a group entry precedes its components, and turns it into one
// heading and one list per group.
QString IndexPage(const tv::Catalogue& catalogue) {
    QString b = QStringLiteral(
        "<h1>Компоненты</h1>\n<p class=\"lead\">Справка по каждому компоненту палитры: его "
        "контакты, свойства и методы.</p>\n");
    // Only its sign is used: below zero, no list is open yet. That tells whether a list must be
    // closed before the next heading and after the last entry.
    int group = -1;
    for (const tv::CatalogueEntry& e : catalogue.entries) {
        if (e.IsGroup()) {
            if (group >= 0) b += QStringLiteral("</ul>\n");
            b += QStringLiteral("<h2>%1</h2>\n<ul class=\"components\">\n").arg(Esc(e.name));
            group = e.group;
            continue;
        }
        // A component ahead of the first group has no list to stand in and is left out.
        if (group < 0) continue;
        // The file is named by the plain ProgID and the link by its percent-encoded form, which a
        // browser decodes again; JOV.Sum.1 is the same in both. Both values go in with one call,
        // so a "%20" from the encoding is not taken for a marker.
        b += QStringLiteral("<li><a href=\"%1.html\">%2</a></li>\n")
                 .arg(QString::fromUtf8(QUrl::toPercentEncoding(e.progId)), Esc(e.name));
    }
    if (group >= 0) b += QStringLiteral("</ul>\n");
    return Page(QStringLiteral("Справка по компонентам"), b);
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed run leaves the
// former page whole. An error during write makes commit return false, so the result here covers
// both steps.
bool Write(const QString& path, const QString& html) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(html.toUtf8());
    return file.commit();
}

// Returns the exit code, so that main can report and leave in one statement.
int Fail(const QString& text) {
    std::fprintf(stderr, "talvane-helpgen: %s\n", qUtf8Printable(text));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which picks the platform then. Offscreen
    // lets the tool create windows on a machine without a display; a platform chosen by the caller
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString folder = tv::ProgramRoot() + QStringLiteral("/scada/help");
    // The option counts only as the first argument, with a folder after it. Anywhere else it would
    // be taken for a ProgID and end in the message that it is not in the catalogue.
    if (args.size() >= 2 && args[0] == u"--out") {
        folder = args[1];
        args = args.mid(2);
    }
    const QString cataloguePath = tv::ProgramRoot() + QStringLiteral("/scada/_LibInfo.xml");
    const auto catalogue = tv::ReadCatalogue(cataloguePath);
    if (!catalogue) return Fail(QStringLiteral("cannot read ") + cataloguePath);
    if (!QDir().mkpath(folder)) return Fail(QStringLiteral("cannot make ") + folder);

    int written = 0;
    // The heading last passed. Components follow their group in the catalogue, so this is the
    // group of the entry at hand.
    QString group;
    for (const tv::CatalogueEntry& e : catalogue->entries) {
        if (e.IsGroup()) {
            group = e.name;
            continue;
        }
        // With no names given, every component gets its page.
        if (!args.isEmpty() && !args.contains(e.progId)) continue;
        const QString path = folder + u'/' + e.progId + QStringLiteral(".html");
        // Describe's errors land on the page; only a file that cannot be written stops the run,
        // and the pages before it stay.
        if (!Write(path, ComponentPage(e, group, Describe(e)))) return Fail(QStringLiteral("cannot write ") + path);
        ++written;
    }
    // Names are checked after the loop, so the known ones have their pages by now. An unknown one
    // ends the run with code 1 before the index is written.
    for (const QString& wanted : args)
        if (catalogue->FindByProgId(wanted) == nullptr &&
            std::none_of(catalogue->entries.begin(), catalogue->entries.end(),
                         [&](const tv::CatalogueEntry& e) { return e.progId == wanted; }))
            return Fail(wanted + QStringLiteral(" is not in the catalogue"));
    // Takes the whole catalogue, not just the pages written in this run, so renewing one page does
    // not shorten the index.
    if (!Write(folder + QStringLiteral("/index.html"), IndexPage(*catalogue)))
        return Fail(QStringLiteral("cannot write the index"));
    std::printf("talvane-helpgen: %d pages in %s\n", written, qUtf8Printable(folder));
    return 0;
}

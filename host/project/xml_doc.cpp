// The XML document class over pugixml, with a writer of its own so that the bytes of a saved file are fixed: the
// declaration, one element a line indented by tabs, CR LF line ends and self-closing empty elements.
#include "host/project/xml_doc.h"

#include "host/project/text_forms.h"
#include "platform/files/paths.h"
#include "platform/files/safe_write.h"

#include <QFile>

namespace tv {
namespace {

// Whether the text may name an element or an attribute; a name with a space or a leading digit would make the whole
// file unreadable.
bool IsXmlName(const QString& name) {
    if (name.isEmpty()) return false;
    const QChar first = name.front();
    if (!first.isLetter() && first != u'_' && first != u':') return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_' && c != u':' && c != u'-' && c != u'.') return false;
    return true;
}

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

void AppendEscaped(QByteArray& out, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            // Written as references so that a reader's normalisation of attribute blanks keeps them.
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                // Other control characters cannot appear in an XML 1.0 document at all; they are left out.
                if (c >= 0x20) out += static_cast<char>(c);
        }
    }
}

bool HasChildElement(XmlNode node) {
    for (XmlNode child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) return true;
    return false;
}

// Only elements and their attributes are written: every file of the program keeps its data in attributes.
void AppendElement(QByteArray& out, XmlNode node, int depth) {
    out.append(depth, '\t');
    out += '<';
    out += node.name();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        AppendEscaped(out, a.value());
        out += '"';
    }
    if (!HasChildElement(node)) {
        out += "/>\r\n";
        return;
    }
    out += ">\r\n";
    for (XmlNode child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) AppendElement(out, child, depth + 1);
    out.append(depth, '\t');
    out += "</";
    out += node.name();
    out += ">\r\n";
}

}  // namespace

CXmlDoc::CXmlDoc() = default;
CXmlDoc::~CXmlDoc() = default;

bool CXmlDoc::Create(const QString& rootName) {
    document_ = std::make_unique<pugi::xml_document>();
    XmlNode declaration = document_->append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    const QByteArray name = rootName.toUtf8();
    return !name.isEmpty() && document_->append_child(name.constData());
}

bool CXmlDoc::LoadFromBytes(const QByteArray& bytes) {
    document_.reset();
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result =
        document->load_buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()),
                              pugi::parse_default | pugi::parse_declaration, pugi::encoding_auto);
    if (!result || !document->document_element()) return false;
    document_ = std::move(document);
    return true;
}

bool CXmlDoc::Load(const QString& path) {
    document_.reset();
    QFile file(NativePath(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    return LoadFromBytes(file.readAll());
}

QByteArray CXmlDoc::SaveToBytes() const {
    QByteArray out;
    if (!document_) return out;
    out += kDeclaration;
    for (XmlNode child = document_->first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) AppendElement(out, child, 0);
    return out;
}

bool CXmlDoc::Save(const QString& path, QString* error) const {
    if (!document_) return false;
    return WriteFileSafely(NativePath(path), SaveToBytes(), error);
}

XmlNode CXmlDoc::GetRootElement() const {
    return document_ ? document_->document_element() : XmlNode();
}

XmlNode CXmlDoc::AddElement(XmlNode parent, const QString& name) {
    if (!document_ || !parent || !IsXmlName(name)) return {};
    const QByteArray utf8 = name.toUtf8();
    return parent.append_child(utf8.constData());
}

QString CXmlDoc::GetNodeName(XmlNode node) {
    return QString::fromUtf8(node.name());
}

bool CXmlDoc::GetAttribute(XmlNode element, const QString& name, Variant& value) {
    if (element.type() != pugi::node_element) return false;
    const pugi::xml_attribute a = element.attribute(name.toUtf8().constData());
    if (!a) return false;
    value = Variant(QString::fromUtf8(a.value()));
    return true;
}

bool CXmlDoc::SetAttribute(XmlNode element, const QString& name, const Variant& value) {
    if (element.type() != pugi::node_element || !IsXmlName(name)) return false;
    const QByteArray utf8 = name.toUtf8();
    const std::optional<QString> text = AttributeText(value);
    if (!text) return false;
    pugi::xml_attribute a = element.attribute(utf8.constData());
    if (!a) a = element.append_attribute(utf8.constData());
    return a.set_value(text->toUtf8().constData());
}

}  // namespace tv

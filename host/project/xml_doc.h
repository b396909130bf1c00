// The one XML document class of the program: every project, snapshot, clipboard, catalogue and comparison file is
// built and read through it. It owns the document; callers walk and change the nodes directly.
#pragma once

#include "platform/automation/variant.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <memory>

namespace tv {

// A node of a document, valid while its document lives; a default node is the null node and tests false.
using XmlNode = pugi::xml_node;

class CXmlDoc {
public:
    CXmlDoc();
    ~CXmlDoc();
    CXmlDoc(const CXmlDoc&) = delete;
    CXmlDoc& operator=(const CXmlDoc&) = delete;

    // A new document: the XML declaration, then an element of the given name. Drops the previous document.
    bool Create(const QString& rootName);
    // A new document from a file; false when it cannot be read or is not well-formed (the document is then gone).
    bool Load(const QString& path);
    bool LoadFromBytes(const QByteArray& bytes);
    // Writes the document indented in UTF-8, replacing the file only once the whole text is on the disk. False
    // without a document or when the file could not be written; the previous file then stays as it was.
    [[nodiscard]] bool Save(const QString& path, QString* error = nullptr) const;
    // The bytes that Save writes; empty without a document.
    QByteArray SaveToBytes() const;

    XmlNode GetRootElement() const;
    // Appends a new element to the parent and returns it; null without a document or parent.
    XmlNode AddElement(XmlNode parent, const QString& name);
    static XmlNode GetFirstChild(XmlNode node) { return node.first_child(); }
    static XmlNode GetNextSibling(XmlNode node) { return node.next_sibling(); }
    static QString GetNodeName(XmlNode node);
    // True when the element carries the attribute; `value` then holds its text. False leaves `value` as it was.
    static bool GetAttribute(XmlNode element, const QString& name, Variant& value);
    // Sets the attribute from the variant's text form (see text_forms.h); an attribute set again keeps its place.
    static bool SetAttribute(XmlNode element, const QString& name, const Variant& value);

private:
    std::unique_ptr<pugi::xml_document> document_;
};

}  // namespace tv

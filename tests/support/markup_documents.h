// Parsed HTML and XML documents for tests, on libxml2: its HTML parser (lenient,
// as a browser is) and its XML parser (strict: a document that is not well-formed
// gives no tree). Header only, so that only the tests that include it link libxml2.
#pragma once
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <string>
#include <vector>

namespace vorn::testing {

struct FreeXmlDoc {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using MarkupDocument = std::unique_ptr<xmlDoc, FreeXmlDoc>;

inline MarkupDocument ParseHtml(const std::string& bytes) {
  return MarkupDocument(htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "index.html", "UTF-8",
                                       HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
}

// Null when `bytes` is not well-formed XML; `error` then tells why.
inline MarkupDocument ParseXml(const std::string& bytes, std::string& error) {
  xmlResetLastError();
  MarkupDocument doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "feed.atom", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  const xmlError* last = xmlGetLastError();
  error = last && last->message ? last->message : "";
  if (last && last->level >= XML_ERR_ERROR) doc.reset();
  return doc;
}

inline constexpr char kAtomNamespace[] = "http://www.w3.org/2005/Atom";
inline constexpr char kXhtmlNamespace[] = "http://www.w3.org/1999/xhtml";

// The nodes `xpath` selects, from `context` (the document when null). In XML
// documents the prefixes a: (Atom) and x: (XHTML) are known.
inline std::vector<xmlNode*> Select(xmlDoc* doc, const std::string& xpath, xmlNode* context = nullptr) {
  std::vector<xmlNode*> nodes;
  xmlXPathContext* ctx = xmlXPathNewContext(doc);
  xmlXPathRegisterNs(ctx, BAD_CAST "a", BAD_CAST kAtomNamespace);
  xmlXPathRegisterNs(ctx, BAD_CAST "x", BAD_CAST kXhtmlNamespace);
  if (context) ctx->node = context;
  xmlXPathObject* result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx);
  if (result && result->nodesetval)
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) nodes.push_back(result->nodesetval->nodeTab[i]);
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(ctx);
  return nodes;
}

// The one node of `nodes`, or null when there are none or several (TextOf and
// AttributeOf answer "" for null), so that a missing element fails a check instead
// of the test.
inline xmlNode* One(const std::vector<xmlNode*>& nodes) { return nodes.size() == 1 ? nodes[0] : nullptr; }

// The text of a node and everything in it; a <br> counts as a line end.
inline std::string TextOf(xmlNode* node) {
  if (!node) return "";
  if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
    return node->content ? reinterpret_cast<const char*>(node->content) : "";
  if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST "br") == 0) return "\n";
  std::string text;
  for (xmlNode* child = node->children; child; child = child->next)
    if (child->type != XML_COMMENT_NODE) text += TextOf(child);
  return text;
}

inline std::vector<std::string> TextsOf(const std::vector<xmlNode*>& nodes) {
  std::vector<std::string> texts;
  for (xmlNode* n : nodes) texts.push_back(TextOf(n));
  return texts;
}

inline std::string AttributeOf(xmlNode* node, const char* name) {
  if (!node) return "";
  xmlChar* value = xmlGetProp(node, BAD_CAST name);
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

inline std::vector<std::string> AttributesOf(const std::vector<xmlNode*>& nodes, const char* name) {
  std::vector<std::string> values;
  for (xmlNode* n : nodes) values.push_back(AttributeOf(n, name));
  return values;
}

}  // namespace vorn::testing

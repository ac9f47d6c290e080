/*
 * Ties a document's registration to its lifetime: the constructor adds it to the registry and the
 * destructor removes it.
 */
#include "viewdoc/RegisteredDocument.h"

#include "viewdoc/DocumentRegistry.h"

namespace corvane {

RegisteredDocument::RegisteredDocument(DocumentRegistry& registry) : registry_(registry) {
    registry_.add(this);
}

RegisteredDocument::~RegisteredDocument() { registry_.remove(this); }

} // namespace corvane

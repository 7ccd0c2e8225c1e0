/*
 * Signs XML documents or plain bytes with a certificate's private key, and writes the certificate
 * itself out as DER. An XML document is parsed, its id attributes are registered, its signature
 * template is found and filled in by xmlsec, and the tree is written back as text. The order
 * matters, because xmlsec looks the ids up while it signs. Plain bytes go to OpenSSL directly.
 */
#include "net/xml_signature.h"

#include <mutex>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include "core/failure.h"
#include "net/openssl.h"

namespace talvoran {
namespace {

// The set-up runs a single time even with several threads. Its outcome is kept, so after a failed
// one each later call fails too and nothing is retried.
void prepare_xmlsec() {
    static std::once_flag prepared;
    static bool is_ready = false;
    std::call_once(prepared, [] {
        prepare_openssl();
        xmlInitParser();
        // Its own messages go nowhere: a failure is reported by what it returns.
        xmlSecErrorsSetCallback(nullptr);
        is_ready = xmlSecInit() >= 0 && xmlSecCryptoAppInit(nullptr) >= 0 && xmlSecCryptoInit() >= 0;
    });
    if (!is_ready) fail("Knihovnu pro podpis XML nelze spustit.");
}

using Document = Owned<xmlDoc, xmlFreeDoc>;
using SignatureContext = Owned<xmlSecDSigCtx, xmlSecDSigCtxDestroy>;

// Visits a node, its following siblings and, by recursion, their children, and so meets the
// elements in document order.
void register_ids(xmlDocPtr document, xmlNodePtr node, const std::vector<XmlIdAttribute>& id_attributes) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        for (const XmlIdAttribute& id : id_attributes) {
            const auto* uri = id.namespace_uri.empty() ? nullptr : BAD_CAST id.namespace_uri.c_str();
            xmlAttrPtr attribute = xmlHasNsProp(node, BAD_CAST id.name.c_str(), uri);
            if (attribute == nullptr) continue;
            xmlChar* value = xmlNodeListGetString(document, attribute->children, 1);
            // The first element with a value keeps it; a later duplicate is not registered.
            if (value != nullptr && xmlGetID(document, value) == nullptr) xmlAddID(nullptr, document, value, attribute);
            xmlFree(value);
        }
        register_ids(document, node->children, id_attributes);
    }
}

// Builds the signing key, which then belongs to the caller. On the way the private key data and
// the certificate data pass into the key's ownership, so what a failure must release depends on
// how far the work has come.
xmlSecKeyPtr key_of(const Certificate& certificate) {
    if (!certificate.has_private_key()) fail("Certifikát neobsahuje privátní klíč.");
    EVP_PKEY* copy = certificate.private_key();
    // This is the same key object, not a copy. Adopting takes over one reference, so one is added
    // and the certificate keeps its own.
    EVP_PKEY_up_ref(copy);
    xmlSecKeyDataPtr data = xmlSecOpenSSLEvpKeyAdopt(copy);
    if (data == nullptr) {
        EVP_PKEY_free(copy);
        fail("Klíč certifikátu nelze použít k podpisu.");
    }
    xmlSecKeyPtr key = xmlSecKeyCreate();
    if (key == nullptr || xmlSecKeySetValue(key, data) < 0) {
        // The key has not taken the data over, so the two are released separately.
        xmlSecKeyDataDestroy(data);
        if (key != nullptr) xmlSecKeyDestroy(key);
        fail("Klíč certifikátu nelze použít k podpisu.");
    }
    // With the certificate beside the key, a template's X509Data is filled in.
    xmlSecKeyDataPtr certificates = xmlSecKeyDataCreate(xmlSecOpenSSLKeyDataX509Id);
    X509* copy_of_certificate = X509_dup(certificate.x509());
    if (certificates == nullptr || copy_of_certificate == nullptr ||
        xmlSecOpenSSLKeyDataX509AdoptCert(certificates, copy_of_certificate) < 0 ||
        xmlSecKeyAdoptData(key, certificates) < 0) {
        if (certificates != nullptr) xmlSecKeyDataDestroy(certificates);
        // By now the key owns the private key data and releases it too.
        xmlSecKeyDestroy(key);
        fail("Certifikát nelze připojit k podpisu.");
    }
    return key;
}

std::string written(xmlDocPtr document) {
    xmlBufferPtr buffer = xmlBufferCreate();
    // No formatting is asked for: indentation would add text inside what has been signed.
    xmlSaveCtxtPtr saving = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    xmlSaveDoc(saving, document);
    // Closing flushes the rest into the buffer, so the content may be read only afterwards.
    xmlSaveClose(saving);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

std::string sign_xml_templates(std::string_view xml, const Certificate& certificate,
                               const std::vector<XmlIdAttribute>& id_attributes) {
    prepare_xmlsec();
    const Document document(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8",
                                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) fail("Dokument k podpisu není platné XML.");
    register_ids(document.get(), xmlDocGetRootElement(document.get()), id_attributes);
    // Only the first `Signature` element found is filled in.
    xmlNodePtr signature = xmlSecFindNode(xmlDocGetRootElement(document.get()), xmlSecNodeSignature, xmlSecDSigNs);
    if (signature == nullptr) fail("Dokument k podpisu neobsahuje šablonu podpisu.");
    const SignatureContext context(xmlSecDSigCtxCreate(nullptr));
    if (!context) fail("Podpis XML nelze připravit.");
    // The context now owns the key and destroys it along with itself.
    context->signKey = key_of(certificate);
    if (xmlSecDSigCtxSign(context.get(), signature) < 0) fail("Dokument XML nelze podepsat: {}", take_openssl_error());
    return written(document.get());
}

std::string rsa_sha256_signature(const Certificate& certificate, std::string_view data) {
    if (!certificate.has_private_key()) fail("Certifikát neobsahuje privátní klíč RSA.");
    // `EVP_DigestSignInit` would accept other key types too, such as an elliptic curve key, and
    // the result would be another kind of signature.
    if (EVP_PKEY_get_base_id(certificate.private_key()) != EVP_PKEY_RSA)
        fail("Certifikát neobsahuje privátní klíč RSA.");
    const Owned<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
    std::size_t size = 0;
    // Without a buffer, the first signing call only asks for the greatest size, such as 256 bytes
    // for a 2048-bit key. The second one signs and sets the size really used.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, certificate.private_key()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1)
        fail("Podpis nelze vytvořit: {}", take_openssl_error());
    std::string signature(size, '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
        fail("Podpis nelze vytvořit: {}", take_openssl_error());
    signature.resize(size);
    return signature;
}

std::string certificate_der(const Certificate& certificate) {
    unsigned char* bytes = nullptr;
    // Given a null pointer, OpenSSL allocates the buffer itself, and it must be freed with
    // `OPENSSL_free`.
    const int size = i2d_X509(certificate.x509(), &bytes);
    if (size <= 0) fail("Certifikát nelze zapsat.");
    std::string der(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    OPENSSL_free(bytes);
    return der;
}

}  // namespace talvoran

// The TLS option: https:// and wss:// on the same port with a certificate made for the test, and a
// client that trusts another certificate refused.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstdio>

#include "Crypto.h"
#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

namespace ssl = net::ssl;

// A self-signed certificate for 127.0.0.1 and its key, written as PEM files in `dir`.
void MakeCertificate(const std::filesystem::path& dir) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Validity starts an hour in the past, so a small clock difference does not make the new
    // certificate "not yet valid"; it ends a day ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // The subject is also the issuer and the certificate is signed with its own key below, so this
    // one file is enough as the client's trust anchor.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    // Declaring ctx does not initialise it; this clears its configuration database pointer before
    // the extension is built from the context.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // A client that checks a numeric address compares it with the IP entries of this extension and
    // not with the CN, so without it the host check would fail.
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert, san, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(san);
    // Signing comes last because the signature covers the fields set above; a change after it
    // would invalidate the certificate.
    X509_sign(cert, key, EVP_sha256());
    FILE* f = std::fopen((dir / "cert.pem").c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen((dir / "key.pem").c_str(), "w");
    // No cipher is given, so the key is written unencrypted and can be loaded without a password.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}

// Each test gets its own randomly named directory, removed with everything in it afterwards. It
// holds two certificates with the same name and address but different keys, so only trust sets
// them apart, not the host check.
struct Tls : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bp-tls-" + RandomHex(6));
    std::filesystem::path other = dir / "other";
    Tls() {
        // Creates dir as well, because other lies inside it.
        std::filesystem::create_directories(other);
        MakeCertificate(dir);
        MakeCertificate(other);
    }
    ~Tls() override { std::filesystem::remove_all(dir); }
};

using TlsWs = beast::websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Connects and shakes hands (TLS, then WebSocket) trusting only `ca`; false when refused.
bool OpenWss(net::io_context& ioc, TlsWs& ws, std::uint16_t port) {
    // The deadline-capable TCP stream sits under the TLS and WebSocket layers. The three steps run
    // from the bottom up, and the first failure skips the rest.
    auto& tcp = beast::get_lowest_layer(ws);
    return !Await(ioc, [&](auto h) {
        tcp.async_connect({net::ip::make_address("127.0.0.1"), port}, h);
    }) && !Await(ioc, [&](auto h) {
        ws.next_layer().async_handshake(ssl::stream_base::client, h);
    }) && !Await(ioc, [&](auto h) { ws.async_handshake("127.0.0.1", "/ws", h); });
}

ssl::context ClientContext(const std::filesystem::path& ca) {
    ssl::context ctx(ssl::context::tls_client);
    ctx.load_verify_file(ca.string());
    // Without verify_peer the client would accept a certificate it cannot trace to the loaded
    // file, and the refusal test would prove nothing.
    ctx.set_verify_mode(ssl::verify_peer);
    ctx.set_verify_callback(ssl::host_name_verification("127.0.0.1"));
    return ctx;
}

TEST_F(Tls, WssAndHttpsServeWithTheGivenCertificate) {
    Parts parts;
    ListenOptions options;
    options.tlsCert = (dir / "cert.pem").string();
    options.tlsKey = (dir / "key.pem").string();
    LoopbackServer server(parts.backend, options);
    // The login goes straight to the backend while the bind below goes over wss; the author code
    // fits because the server runs on this same backend.
    const Json login = parts.Guest();

    net::io_context ioc;
    auto ctx = ClientContext(dir / "cert.pem");
    TlsWs ws(ioc, ctx);
    ASSERT_TRUE(OpenWss(ioc, ws, server.Port()));
    // Kept in a named string because net::buffer only refers to the bytes, which must live until
    // the write has finished.
    const std::string bind =
        Json{{"cmd", "bind_user"},
             {"params", {{"userId", login["userId"]}, {"authorCode", login["authorCode"]}}}}
            .dump();
    ASSERT_FALSE(Await(ioc, [&](auto h) { ws.async_write(net::buffer(bind), h); }));
    beast::flat_buffer buf;
    ASSERT_FALSE(Await(ioc, [&](auto h) { ws.async_read(buf, h); }));
    EXPECT_EQ(Json::parse(beast::buffers_to_string(buf.data()))["result"]["code"], 0);

    // https: the game-info answer names the wss:// address.
    beast::ssl_stream<beast::tcp_stream> https(ioc, ctx);
    // A second connection to the same port while the WebSocket is still open, so both protocols
    // are seen served side by side.
    ASSERT_FALSE(Await(ioc, [&](auto h) {
        beast::get_lowest_layer(https).async_connect({net::ip::make_address("127.0.0.1"), server.Port()}, h);
    }));
    ASSERT_FALSE(Await(ioc, [&](auto h) { https.async_handshake(ssl::stream_base::client, h); }));
    beast::http::request<beast::http::empty_body> req{beast::http::verb::get, "/game_info?user_id=1", 11};
    req.set(beast::http::field::host, "127.0.0.1");
    ASSERT_FALSE(Await(ioc, [&](auto h) { beast::http::async_write(https, req, h); }));
    beast::flat_buffer hbuf;
    beast::http::response<beast::http::string_body> res;
    ASSERT_FALSE(Await(ioc, [&](auto h) { beast::http::async_read(https, hbuf, res, h); }));
    // The port is chosen by the system at start, so the expected address is put together from
    // server.Port().
    EXPECT_EQ(Json::parse(res.body())["host"], "wss://127.0.0.1:" + std::to_string(server.Port()) + "/ws");
}

TEST_F(Tls, AClientTrustingAnotherCertificateIsRefused) {
    Parts parts;
    ListenOptions options;
    options.tlsCert = (dir / "cert.pem").string();
    options.tlsKey = (dir / "key.pem").string();
    LoopbackServer server(parts.backend, options);
    net::io_context ioc;
    auto ctx = ClientContext(other / "cert.pem");
    TlsWs ws(ioc, ctx);
    // OpenWss does not tell which step failed; the test above shows that the same server settings
    // work with the matching certificate.
    EXPECT_FALSE(OpenWss(ioc, ws, server.Port()));
    // And a plain client gets nothing from the TLS port.
    WsClient plain(server.Port());
    EXPECT_FALSE(plain.opened);
}

// The key file exists and only the certificate path is wrong, so the failure comes from the
// certificate. Server is used without LoopbackServer, which lets the test check Listen apart from
// construction; port 0 therefore has to be set by hand.
TEST_F(Tls, AMissingCertificateStopsTheStart) {
    Parts parts;
    ListenOptions options;
    options.port = 0;
    options.tlsCert = (dir / "none.pem").string();
    options.tlsKey = (dir / "key.pem").string();
    Server server(parts.backend, options);
    EXPECT_THROW(server.Listen(), std::runtime_error);
}

}  // namespace
}  // namespace bpserver::testing

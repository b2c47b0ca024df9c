#include "pilot/tls_link.hpp"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <asio/connect.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "pilot/deadline.hpp"

namespace morvast_app::pilot {
namespace {

constexpr auto use_nothrow = asio::experimental::as_tuple(asio::use_awaitable);

// The TLS library's text for the earliest queued error, or `fallback` when it queued none.
std::string openssl_error_text(std::string_view fallback) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return std::string(fallback);
  if (const char* reason = ERR_reason_error_string(code)) return reason;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct StoreFree {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct CtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};

}  // namespace

Result<TlsConfig> make_pilot_tls_config(std::string_view ca_pem) {
  ERR_clear_error();
  std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
  if (!store) return Error{openssl_error_text("could not make the root store")};

  const std::unique_ptr<BIO, BioFree> pem(
      BIO_new_mem_buf(ca_pem.data(), static_cast<int>(ca_pem.size())));
  if (!pem) return Error{openssl_error_text("could not read the pinned certificate")};
  const std::unique_ptr<X509, X509Free> ca(PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr));
  if (!ca) return Error{openssl_error_text("the pinned certificate is not a PEM certificate")};

  if (X509_STORE_add_cert(store.get(), ca.get()) != 1) {
    return Error{openssl_error_text("the pinned certificate was refused as a trust anchor")};
  }

  std::unique_ptr<SSL_CTX, CtxFree> ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return Error{openssl_error_text("could not build the TLS client configuration")};
  if (SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION) != 1) {
    return Error{openssl_error_text("could not set the TLS protocol versions")};
  }
  SSL_CTX_set_cert_store(ctx.get(), store.release());
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  return std::make_shared<asio::ssl::context>(ctx.release());
}

asio::awaitable<std::shared_ptr<TlsStream>> connect_voice_host(
    TlsConfig config, VoiceTarget target, std::chrono::steady_clock::duration limit) {
  const auto executor = co_await asio::this_coro::executor;
  asio::error_code ec;
  const auto address = asio::ip::make_address(target.host, ec);
  if (ec) co_return nullptr;

  auto stream = std::make_shared<TlsStream>(executor, *config);
  const Deadline deadline(executor, limit, [&stream] {
    asio::error_code ignored;
    stream->lowest_layer().close(ignored);
  });

  auto [connect_ec] = co_await stream->lowest_layer().async_connect(
      asio::ip::tcp::endpoint(address, target.port), use_nothrow);
  if (connect_ec) co_return nullptr;
  stream->lowest_layer().set_option(asio::socket_base::keep_alive(true), ec);
  if (ec) co_return nullptr;

  // The address is the name the certificate must carry; an IP name means no SNI is sent.
  X509_VERIFY_PARAM* param = SSL_get0_param(stream->native_handle());
  if (X509_VERIFY_PARAM_set1_ip_asc(param, target.host.c_str()) != 1) co_return nullptr;

  auto [handshake_ec] =
      co_await stream->async_handshake(asio::ssl::stream_base::client, use_nothrow);
  if (handshake_ec) co_return nullptr;
  co_return stream;
}

}  // namespace morvast_app::pilot

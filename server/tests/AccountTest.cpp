// The login SDK's account service: guest accounts, token logins, expiry, hashed storage.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "Crypto.h"
#include "Secret.h"
#include "ServerFixture.h"

namespace bpserver::testing {
namespace {

// Takes the token as Json, so a field of a reply and a plain std::string both fit. The other
// fields are fixed, so two bodies differ in nothing but the token.
std::string TokenBody(const Json& token) {
    return Json{{"token", token}, {"deviceId", "dev"}, {"appId", 20446}, {"clientId", "cli"}}.dump();
}

// The clock stands still after Parts is built, so the expiry can be compared with kStart exactly.
// Two guests are made to show that equal requests still give separate accounts.
TEST(Account, GuestLoginCreatesAnAccountWithTokenAndAuthorCode) {
    Parts p;
    const Json a = p.Guest();
    const Json b = p.Guest();
    EXPECT_EQ(a["code"], 0);
    EXPECT_NE(a["userId"], b["userId"]);
    EXPECT_EQ(a["token"].get<std::string>().size(), 64u);
    EXPECT_EQ(a["tokenExpiresAt"], kStart + 30 * 86400);
    EXPECT_EQ(a["userName"], "Guest" + std::to_string(a["userId"].get<int>()));
    EXPECT_EQ(a["purl"], "");
    // Checks the code through the verifier instead of by its text, so this also fails if the
    // backend signs with another secret or for another user id.
    EXPECT_EQ(p.codes.Verify(a["authorCode"].get<std::string>(), a["userId"]), AuthorCheck::Ok);
}

TEST(Account, TokenLoginAnswersTheSameUserWithANewTokenAndAFreshAuthorCode) {
    Parts p;
    const Json guest = p.Guest();
    // The hour separates the two possible bases for the new expiry. It must count from this login,
    // kStart + 3600 + 30 days, and not from the creation of the account.
    p.clock.now += 3600;
    const auto r = p.backend.HandleHttp("POST", "/account/token", TokenBody(guest["token"]));
    ASSERT_EQ(r.status, 200u);
    const Json login = Json::parse(r.body);
    EXPECT_EQ(login["userId"], guest["userId"]);
    EXPECT_NE(login["token"], guest["token"]);
    EXPECT_EQ(login["token"].get<std::string>().size(), 64u);
    EXPECT_EQ(login["tokenExpiresAt"], p.clock.now + 30 * 86400);
    EXPECT_NE(login["authorCode"], guest["authorCode"]);
    EXPECT_EQ(p.codes.Verify(login["authorCode"].get<std::string>(), login["userId"]), AuthorCheck::Ok);
}

// The old token keeps working for the grace period (a lost reply, a second device), then stops;
// the newest one lives its full time.
TEST(Account, ARotatedTokenWorksWithinItsGracePeriodOnly) {
    Parts p;
    // Read from the configuration so that the cases below follow a changed default; a grace period
    // under ten minutes still fails the next line.
    const std::int64_t grace = p.backend.Config().Limits().tokenGraceSeconds;
    ASSERT_GE(grace, 600);
    const Json guest = p.Guest();
    const std::string old = guest["token"];
    // Rotates at kStart, before the clock moves, so the old token's grace period and the new
    // token's lifetime both start there.
    const std::string rotated =
        Json::parse(p.backend.HandleHttp("POST", "/account/token", TokenBody(old)).body)["token"];
    struct Case {
        // Offset from kStart, not a step from the row before. The rows must stay in rising order,
        // because a successful login changes what is stored for the later ones.
        std::int64_t at;
        std::string token;
        unsigned status;
    } cases[] = {
        {grace - 1, old, 200u},  // e.g. the reply of the first login was lost: logs in again
        {grace, old, 401u},
        {grace + 1, rotated, 200u},
        {40 * 86400, rotated, 401u},  // past its own lifetime
    };
    // The first row logs in with the old token a second time. The second row shows that this did
    // not extend the grace period, and the third that it did not cut off the token from the first
    // rotation.
    for (const auto& c : cases) {
        p.clock.now = kStart + c.at;
        const auto r = p.backend.HandleHttp("POST", "/account/token", TokenBody(c.token));
        EXPECT_EQ(r.status, c.status) << c.at;
        if (r.status == 200u) EXPECT_EQ(Json::parse(r.body)["userId"], guest["userId"]);
    }
}

TEST(Account, GuestCreationPerAddressIsABucketOfTwentyThenAFewAMinute) {
    Parts p;
    const std::string body = R"({"deviceId":"dev","appId":20446,"clientId":"cli"})";
    // Sends the address as the first member of the request's origin and leaves the authorization
    // empty, since a guest has no token yet.
    auto guest = [&](const char* address) {
        return p.backend.HandleHttp("POST", "/account/guest", body, {address, ""});
    };
    // No time passes in this loop, so nothing is refilled: twenty requests empty the bucket and
    // the next one must be refused.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(guest("192.0.2.1").status, 200u) << i;
    const auto before = p.store.RowCounts();
    const auto refused = guest("192.0.2.1");
    EXPECT_EQ(refused.status, 429u);
    EXPECT_EQ(refused.retryAfter, 20);  // 3 a minute: one every 20 s
    EXPECT_EQ(Json::parse(refused.body)["retry_after"], 20);
    EXPECT_EQ(p.store.RowCounts(), before) << "a refused creation stores nothing";
    EXPECT_EQ(guest("192.0.2.2").status, 200u) << "another address has its own bucket";
    // After 19 s the refill is 0.95 of a request, still too little. One more second makes it
    // whole, which pays for one guest and leaves the bucket empty again. The refused attempts in
    // between must not cost anything, or the request at 20 s would fail.
    p.clock.now += 19;
    EXPECT_EQ(guest("192.0.2.1").status, 429u);
    p.clock.now += 1;
    EXPECT_EQ(guest("192.0.2.1").status, 200u);
    EXPECT_EQ(guest("192.0.2.1").status, 429u);

    // The bucket of this address is empty at this point, so the thirty successes show that a rate
    // of 0 skips the check and does not just start with a full bucket.
    auto config = DefaultConfig();
    config.MutableLimits().guestRatePerMinute = 0;  // off, as for a load test on loopback
    p.backend.ReplaceConfig(config);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(guest("192.0.2.1").status, 200u) << i;
}

TEST(Account, ExpiredUnknownAndMalformedTokensAreRefused) {
    Parts p;
    const Json guest = p.Guest();
    // The token alone is enough for a login, so the last case is refused for its age and not for a
    // missing field.
    const std::string expired = Json{{"token", guest["token"]}}.dump();
    struct Case {
        const char* name;
        // Added to the clock and never taken back, so the expired case has to come last. It lands
        // exactly on tokenExpiresAt, which already counts as expired.
        std::int64_t advance;
        std::string body;
    } cases[] = {
        {"unknown", 0, R"({"token":"0000000000000000000000000000000000000000000000000000000000000000"})"},
        {"missing", 0, R"({"deviceId":"dev"})"},
        {"not text", 0, R"({"token":12})"},
        {"expired", 30 * 86400, expired},
    };
    for (const auto& c : cases) {
        p.clock.now += c.advance;
        const auto r = p.backend.HandleHttp("POST", "/account/token", c.body);
        EXPECT_EQ(r.status, 401u) << c.name;
        // Compares the whole body: the client gets the same answer for an unknown, a missing, a
        // mistyped and an expired token.
        EXPECT_EQ(Json::parse(r.body), (Json{{"code", 401}, {"info", "TOKEN_EXPIRED_ERROR"}})) << c.name;
    }
    // Bodies that cannot be used are 400, apart from the 401 that tells a client to drop its
    // token. The guest request here has neither deviceId nor clientId.
    EXPECT_EQ(p.backend.HandleHttp("POST", "/account/token", "{nope").status, 400u);
    EXPECT_EQ(p.backend.HandleHttp("POST", "/account/guest", R"({"appId":1})").status, 400u);
}

TEST(Account, OnlyTheTokensHashIsStored) {
    Parts p;
    const std::string token = p.Guest()["token"];
    // The store is keyed by the hash, so a lookup with the token itself finds nothing and a login
    // must hash before it searches.
    EXPECT_FALSE(p.store.FindToken(token));
    EXPECT_TRUE(p.store.FindToken(Sha256Hex(token)));
}

TEST(Account, AuthorCodesAreSignedUserBoundAndShortLived) {
    FakeClock clock;
    AuthorCodes codes(kSecret, clock.AsClock());
    // Shares the clock with the first issuer, so its codes differ by the secret and cannot fail
    // for their age.
    AuthorCodes otherServer("another-secret-of-enough-length", clock.AsClock());
    const std::string code = codes.Issue(7);
    std::string tampered = code;
    // Swaps the last character for another digit: '0' becomes '1', anything else becomes '0'.
    // Length and form stay valid, so the signature check has to catch it.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    // Finds the second dot, where the expiry ends. The stretched code takes a later expiry and
    // keeps everything from that dot on, including the signature made for the earlier time.
    const auto afterExpiry = code.find('.', code.find('.') + 1);
    const std::string stretched = "7." + std::to_string(kStart + 100000) + code.substr(afterExpiry);
    EXPECT_EQ(codes.Verify(code, 7), AuthorCheck::Ok);
    EXPECT_EQ(codes.Verify(code, 8), AuthorCheck::WrongUser);
    EXPECT_EQ(codes.Verify(tampered, 7), AuthorCheck::BadSignature);
    EXPECT_EQ(codes.Verify(stretched, 7), AuthorCheck::BadSignature);
    EXPECT_EQ(codes.Verify(otherServer.Issue(7), 7), AuthorCheck::BadSignature);
    EXPECT_EQ(codes.Verify("7..", 7), AuthorCheck::Malformed);
    // Carries a genuine signature but lacks what an issued code has between its second and last
    // dot, so it fails on form before the signature matters.
    EXPECT_EQ(codes.Verify("7.1." + code.substr(code.rfind('.') + 1), 7), AuthorCheck::Malformed);
    EXPECT_NE(codes.Issue(7), code) << "two codes of one second differ";
    EXPECT_EQ(codes.Verify("", 7), AuthorCheck::Malformed);
    // The last valid second is kLifetimeSeconds - 1 after issue; at exactly kLifetimeSeconds the
    // code is expired.
    clock.now += AuthorCodes::kLifetimeSeconds - 1;
    EXPECT_EQ(codes.Verify(code, 7), AuthorCheck::Ok);
    clock.now += 1;
    EXPECT_EQ(codes.Verify(code, 7), AuthorCheck::Expired);
}

TEST(Account, SecretFileIsCreatedOwnerOnlyAndReadBack) {
    const auto dir = std::filesystem::temp_directory_path() / ("bp-secret-" + RandomHex(6));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "server.secret").string();
    // The variable takes precedence over the file, so with a value left in the environment no file
    // would be made.
    unsetenv("BP_SERVER_SECRET");
    const std::string first = LoadOrCreateSecret(path);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask removes the file type bits and keeps the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(LoadOrCreateSecret(path), first);
    // The file still holds the first secret, so the next check shows which of the two sources
    // wins.
    setenv("BP_SERVER_SECRET", "from-the-environment-123", 1);
    EXPECT_EQ(LoadOrCreateSecret(path), "from-the-environment-123");
    // The environment belongs to the whole process; later tests that load a secret would otherwise
    // get this value.
    unsetenv("BP_SERVER_SECRET");
    std::filesystem::remove_all(dir);
}

// A full disk while the secret is made: no part of it is left to stop the next start.
TEST(Account, ASecretThatCannotBeWrittenWholeLeavesNoFile) {
    const auto dir = std::filesystem::temp_directory_path() / ("bp-secret-" + RandomHex(6));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "server.secret").string();
    unsetenv("BP_SERVER_SECRET");
    {
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Passing the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
        // it lets the write return an error that the code under test can handle.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        // Copies the hard limit and lowers the soft one alone, because a process without
        // privileges cannot raise a hard limit again.
        rlimit small = old;
        small.rlim_cur = 10;  // writes past 10 bytes fail with EFBIG, for root too
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        EXPECT_THROW(LoadOrCreateSecret(path), std::runtime_error);
        // Restored before anything else is written: the limit is process-wide and would also cut
        // off a test report that goes to a file.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, handler);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    // With the limit gone the same path works again and gives a full secret, which a leftover of
    // ten bytes would have prevented.
    EXPECT_EQ(LoadOrCreateSecret(path).size(), 64u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bpserver::testing

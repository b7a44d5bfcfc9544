// The in-game store's requests. Card data travels only inside the block
// encrypted under the store's public key, and is wiped once it is.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "net/msg/msgconn.h"
#include "net/services/omxencrypt.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/gcauthmsg.h"
#include "qm/net/cli/gctrans.h"

namespace {

// Sizes of the two CPurchase buffers that hold the card number and security code in the clear
// until Send encrypts them.
const unsigned CARD_CHARS = 32;
const unsigned SECURITY_CHARS = 6;
const unsigned CARD_TAIL_CHARS = 4;  // what a receipt may show of the number
// Counted from zero, so this is billing.s12 in the field table of CPurchase. A change in that
// table's order must move this index with it.
const unsigned DATE_FIELD = 5;       // of the billing strings
// These two fix the length of the field tables below. A table with too many rows fails to compile,
// but one with too few would leave its last rows with a null destination.
const unsigned FORM_STRINGS = 16;
const unsigned BILLING_STRINGS = 12;

// The store's public key, from the settings.
struct StoreKey {
    // CPurchase::Send reads the key when the purchase goes out, not when it is queued, so a key
    // set in between is the one that counts.
    uint8_t modulus[OMX_MAX_MODULUS_BYTES] = {};
    unsigned modulusBytes = 0;
    uint32_t exponent = 0;
} s_storeKey;

// Reinterprets the bits instead of converting the number: 0x3F800000 gives 1.0f, not
// 1065353216.0f.
float AsFloat(uint32_t bits) {
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Reply 0x1E into a price record: the first value, the second where it
// counts, and the last five as floats with the third negated.
void TakePrice(NetCliPriceResult* price, const MsgAuthPrice& msg, bool second) {
    // values[2] is passed over. With second false, value2 keeps what it had.
    price->value1 = msg.values[0];
    if (second)
        price->value2 = msg.values[1];
    // values[3] to values[7] land in amounts[0] to amounts[4], so the one negated afterwards is
    // values[5].
    for (unsigned i = 0; i < 5; ++i)
        price->amounts[i] = AsFloat(msg.values[3 + i]);
    price->amounts[2] = -price->amounts[2];
}

// Base for requests with a typed result R. The derived class supplies the message id, and SendId
// covers requests that carry nothing but that id and the transaction's own.
template <class R>
class TStoreTrans : public TNetCliTrans<R> {
protected:
    TStoreTrans(unsigned kind, unsigned code, uint32_t msgId) : TNetCliTrans<R>(kind, code), m_msgId(msgId) {}
    void SendId(MsgConn* conn) {
        // The base depends on the template parameter, so m_id is found only through this->. The id
        // lets a reply be matched to its transaction by NetCliTransFindWaiting.
        const MsgAuthTrans msg = {m_msgId, this->m_id};
        MsgConnSend(conn, sizeof(msg), &msg);
    }
    uint32_t m_msgId;
};

// A request with no reply data of its own to keep. The flag picks one of two message layouts of
// different size, so a request without a value sends the shorter message and not a zero.
class CStorePlain : public CNetCliPlainTrans {
public:
    CStorePlain(unsigned kind, unsigned code, uint32_t msgId, bool withValue, uint32_t value)
        : CNetCliPlainTrans(kind, code), m_msgId(msgId), m_withValue(withValue), m_value(value) {}
    void Send(MsgConn* conn) override {
        if (m_withValue) {
            const MsgAuthTransValue msg = {m_msgId, m_id, m_value};
            MsgConnSend(conn, sizeof(msg), &msg);
        } else {
            const MsgAuthTrans msg = {m_msgId, m_id};
            MsgConnSend(conn, sizeof(msg), &msg);
        }
    }

private:
    uint32_t m_msgId;
    bool m_withValue;
    uint32_t m_value;
};

// Collects a table that arrives one entry per message and is closed by an end message, which
// brings two more values and finishes the transaction.
class CStoreTable : public TStoreTrans<NetCliStoreTableResult> {
public:
    explicit CStoreTable(uint32_t msgId) : TStoreTrans(TRANS_STORE_TABLE, NETCLI_RESULT_STORE_TABLE, msgId) {}
    void Send(MsgConn* conn) override { SendId(conn); }
    void Reply(unsigned msgId, const void* data) override {
        // The end message is tested before the count, so a table of exactly NETCLI_STORE_ENTRIES
        // rows still ends with success.
        if (msgId == AUTH_S_STORE_TABLE_END) {
            const MsgAuthTableEnd* msg = (const MsgAuthTableEnd*)data;
            m_result.value1 = msg->values[0];
            m_result.value2 = msg->values[1];
            Finish(0);
        } else if (m_result.count == NETCLI_STORE_ENTRIES) {
            // Reached only by an entry beyond the capacity. It is dropped, which keeps the write
            // below inside the array.
            Finish(NETCLI_ERROR_STORE_TABLE_FULL);
        } else {
            m_result.entries[m_result.count++] = ((const MsgAuthStoreEntry*)data)->entry;
        }
    }
};

// Answered by a value (reply 0x1C or 0x26).
class CStoreValue : public TStoreTrans<NetCliResultValue> {
public:
    CStoreValue(unsigned kind, unsigned code, uint32_t msgId) : TStoreTrans(kind, code, msgId) {}
    // Keeps the value but does not call Finish, so the transaction stays pending until something
    // else finishes it, as NetCliTransOnResult does.
    void Reply(unsigned, const void* data) override { m_result.value = ((const MsgAuthTransValueReply*)data)->value; }
};

// The whole message is built in the constructor, so the caller's strings need to live only until
// it returns, however long the request waits in the list.
class CStoreForm : public CStoreValue {
public:
    explicit CStoreForm(const NetCliStoreForm& form) : CStoreValue(TRANS_STORE_1F, NETCLI_RESULT_STORE, AUTH_C_STORE_1F) {
        // The struct is sent as raw bytes, so whatever the copies below leave unwritten must be
        // zero and not old heap contents.
        memset(&m_msg, 0, sizeof(m_msg));
        m_msg.id = AUTH_C_STORE_1F;
        memcpy(m_msg.values, form.values, sizeof(m_msg.values));
        // The row order is the contract with the caller: strings[1] goes to s16 and strings[15] to
        // s64b. The sizes are written by hand and must follow the array lengths in
        // MsgAuthStoreForm.
        struct Field {
            wchar_t* to;
            unsigned chars;
        } const fields[FORM_STRINGS] = {
            {m_msg.s64a, 64}, {m_msg.s16, 16},  {m_msg.s256, 256}, {m_msg.s32a, 32}, {m_msg.s28a, 28}, {m_msg.s28b, 28},
            {m_msg.s32b, 32}, {m_msg.s32c, 32}, {m_msg.s28c, 28},  {m_msg.s4a, 4},   {m_msg.s32d, 32}, {m_msg.s4b, 4},
            {m_msg.s28d, 28}, {m_msg.s12, 12},  {m_msg.s20, 20},   {m_msg.s64b, 64},
        };
        // A null entry is sent as an empty string.
        for (unsigned i = 0; i < FORM_STRINGS; ++i)
            StrCopy(fields[i].to, form.strings[i] ? form.strings[i] : L"", fields[i].chars);
    }
    void Send(MsgConn* conn) override {
        m_msg.transId = m_id;
        MsgConnSend(conn, sizeof(m_msg), &m_msg);
    }

private:
    MsgAuthStoreForm m_msg;
};

// Both limits come from the message's own arrays, so a changed field length needs no edit here.
class CStore24 : public CStoreValue {
public:
    CStore24(const wchar_t text64[], const wchar_t text16[])
        : CStoreValue(TRANS_STORE_24, NETCLI_RESULT_STORE, AUTH_C_STORE_24) {
        memset(&m_msg, 0, sizeof(m_msg));
        m_msg.id = AUTH_C_STORE_24;
        StrCopy(m_msg.text64, text64, std::size(m_msg.text64));
        StrCopy(m_msg.text16, text16, std::size(m_msg.text16));
    }
    void Send(MsgConn* conn) override {
        m_msg.transId = m_id;
        MsgConnSend(conn, sizeof(m_msg), &m_msg);
    }

private:
    MsgAuthStore24 m_msg;
};

// Shares CStoreValue's reply handling, but its result is posted under a code of its own instead of
// NETCLI_RESULT_STORE.
class CRequest35 : public CStoreValue {
public:
    CRequest35() : CStoreValue(TRANS_REQUEST_35, NETCLI_RESULT_REQUEST_35, AUTH_C_REQUEST_35) {}
    void Send(MsgConn* conn) override { SendId(conn); }
};

void CopyProducts(MsgAuthProducts* products, unsigned count, const uint32_t ids[], const uint32_t counts[]) {
    // The copies below are sized by count alone, so the caller must keep it within the message's
    // arrays. Both arrays get the same number of elements.
    ASSERT_TEXT(count <= std::size(products->productIds), "itemCount <= arrsize(trans->m_productIds)");
    products->idCount = products->countCount = count;
    memcpy(products->productIds, ids, count * sizeof(uint32_t));
    memcpy(products->counts, counts, count * sizeof(uint32_t));
}

// "m/d/yyyy" (a one-digit month) becomes "mm/dd/yy".
void FormatDate(wchar_t date[], unsigned chars) {
    // The empty test comes first so that date[1] is not read past the terminator. Text whose
    // second character is no slash, such as "03/07/28", is left as it stands.
    if (date[0] == 0 || date[1] != L'/')
        return;
    const wchar_t* cursor = date;
    unsigned parts[3];
    // "3/7/2028" gives 3, 7 and 2028, printed as "03/07/28". A part without digits returns before
    // anything is written, so the text is either fully converted or untouched.
    for (unsigned& part : parts) {
        const wchar_t* end;
        part = StrToUnsigned(cursor, &end, 10);
        if (end == cursor)
            return;
        // Steps over a single slash. At the end of the text the cursor stays put, so "3/7" fails
        // on its third part.
        cursor = *end == L'/' ? end + 1 : end;
    }
    // Writing over the source is fine here, as all three numbers are already parsed. The
    // remainders keep each part to two digits: 2028 % 100 is 28.
    StrPrintf(date, chars, L"%02u/%02u/%02u", parts[0] % 100, parts[1] % 100, parts[2] % 100);
}

// The full card number and code are kept outside m_msg, so the message that is sent holds them
// only in the encrypted block, plus the number's tail.
class CPurchase : public TStoreTrans<NetCliPriceResult> {
public:
    explicit CPurchase(const NetCliPurchase& purchase) : TStoreTrans(TRANS_PURCHASE, NETCLI_RESULT_PURCHASE, AUTH_C_PURCHASE) {
        memset(&m_msg, 0, sizeof(m_msg));
        m_msg.id = AUTH_C_PURCHASE;
        memcpy(m_msg.values, purchase.values, sizeof(m_msg.values));
        CopyProducts(&m_msg.products, purchase.count, purchase.productIds, purchase.counts);
        StrCopy(m_card, purchase.cardNumber, CARD_CHARS);
        StrCopy(m_security, purchase.securityCode, SECURITY_CHARS);
        const unsigned cardChars = StrLen(m_card);
        // The minimum keeps the start inside the buffer: a number of 16 characters is copied from
        // index 12, one of 3 characters from index 0.
        StrCopy(m_msg.cardTail, m_card + cardChars - std::min(cardChars, CARD_TAIL_CHARS), std::size(m_msg.cardTail));
        MsgAuthBilling& billing = m_msg.billing;
        struct Field {
            wchar_t* to;
            unsigned chars;
        } const fields[BILLING_STRINGS] = {
            {billing.s64a, 64}, {billing.s64b, 64}, {billing.s28a, 28}, {billing.s4a, 4},   {billing.s4b, 4},
            {billing.s12, 12},  {billing.s8, 8},    {billing.s32, 32},  {billing.s28b, 28}, {billing.s64c, 64},
            {billing.s64d, 64}, {billing.s10, 10},
        };
        for (unsigned i = 0; i < BILLING_STRINGS; ++i)
            StrCopy(fields[i].to, purchase.billing[i] ? purchase.billing[i] : L"", fields[i].chars);
        // Must follow the copy loop, since it rewrites the message's copy in place. The caller's
        // string stays as it was.
        FormatDate(fields[DATE_FIELD].to, fields[DATE_FIELD].chars);
    }
    // Covers a purchase that never reached Send, such as one cancelled or dropped by
    // NetCliTransDestroyAll while waiting.
    ~CPurchase() override { Wipe(); }

    void Send(MsgConn* conn) override {
        const OmxPublicKey key = {s_storeKey.modulus, s_storeKey.modulusBytes, s_storeKey.exponent};
        const unsigned k = OmxKeyBytes(key);
        // The encrypted block has a fixed size in the message, so a key of any other length is
        // turned down before encryption.
        if (k != AUTH_CARD_BLOCK_BYTES) {
            LogPrintf(LOG_ERROR, "NetCli: no usable store key (%u bytes): the purchase is not sent", k);
            Wipe();
            // Setting the error is enough: Step tests m_error at the top of its next pass and
            // completes the transaction without waiting for a reply.
            m_error = NETCLI_ERROR_STORE_KEY;
            return;
        }
        OmxEncrypt(key, sizeof(m_msg.cardBlock), m_msg.cardBlock, m_card, m_security);
        // After this the object can't build the block again. Step moves to TRANS_STATE_SENT before
        // it calls Send, so Send is not repeated.
        Wipe();
        m_msg.transId = m_id;
        MsgConnSend(conn, sizeof(m_msg), &m_msg);
    }
    // Any id other than AUTH_S_STORE_VALUE is read as a price message, so the caller must pass on
    // no third kind. The two fill different fields of the result.
    void Reply(unsigned msgId, const void* data) override {
        if (msgId == AUTH_S_STORE_VALUE)
            m_result.value = ((const MsgAuthTransValueReply*)data)->value;
        else
            TakePrice(&m_result, *(const MsgAuthPrice*)data, true);
    }

private:
    // Runs again from the destructor after Send has already wiped; the second pass is harmless.
    void Wipe() {
        MemWipe(m_card, sizeof(m_card));
        MemWipe(m_security, sizeof(m_security));
    }

    wchar_t m_card[CARD_CHARS];
    wchar_t m_security[SECURITY_CHARS];
    MsgAuthPurchase m_msg;
};

class CStore33 : public TStoreTrans<NetCliPriceResult> {
public:
    CStore33(unsigned value1, unsigned value2, unsigned value3, const wchar_t text[])
        : TStoreTrans(TRANS_STORE_33, NETCLI_RESULT_STORE_33, AUTH_C_STORE_33) {
        memset(&m_msg, 0, sizeof(m_msg));
        m_msg.id = AUTH_C_STORE_33;
        m_msg.values[0] = value1;
        m_msg.values[1] = value2;
        m_msg.values[2] = value3;
        StrCopy(m_msg.text, text, std::size(m_msg.text));
    }
    void Send(MsgConn* conn) override {
        m_msg.transId = m_id;
        MsgConnSend(conn, sizeof(m_msg), &m_msg);
    }
    void Reply(unsigned, const void* data) override { TakePrice(&m_result, *(const MsgAuthPrice*)data, true); }

private:
    MsgAuthStore33 m_msg;
};

// Two numbers are all it keeps, so the message is built on the stack in Send.
class CStore34 : public TStoreTrans<NetCliStoreInfoResult> {
public:
    CStore34(unsigned value1, unsigned value2)
        : TStoreTrans(TRANS_STORE_34, NETCLI_RESULT_STORE_34, AUTH_C_STORE_34), m_values{value1, value2} {}
    void Send(MsgConn* conn) override {
        const MsgAuthStore34 msg = {AUTH_C_STORE_34, m_id, {m_values[0], m_values[1]}};
        MsgConnSend(conn, sizeof(msg), &msg);
    }
    void Reply(unsigned, const void* data) override {
        const MsgAuthStoreInfo* msg = (const MsgAuthStoreInfo*)data;
        m_result.value = msg->value;
        // The amount travels as the raw bits of a float inside an integer field.
        m_result.amount = AsFloat(msg->amount);
        StrCopy(m_result.text1, msg->text1, std::size(m_result.text1));
        StrCopy(m_result.text2, msg->text2, std::size(m_result.text2));
        StrCopy(m_result.text3, msg->text3, std::size(m_result.text3));
    }

private:
    uint32_t m_values[2];
};

// The answer has two parts, a price and a product list, each filling its own part of the result.
class CQuote : public TStoreTrans<NetCliQuoteResult> {
public:
    CQuote(unsigned count, const uint32_t productIds[], const uint32_t counts[])
        : TStoreTrans(TRANS_STORE_QUOTE, NETCLI_RESULT_STORE_QUOTE, AUTH_C_STORE_QUOTE) {
        memset(&m_msg, 0, sizeof(m_msg));
        m_msg.id = AUTH_C_STORE_QUOTE;
        CopyProducts(&m_msg.products, count, productIds, counts);
    }
    void Send(MsgConn* conn) override {
        m_msg.transId = m_id;
        MsgConnSend(conn, sizeof(m_msg), &m_msg);
    }
    void Reply(unsigned msgId, const void* data) override {
        if (msgId == AUTH_S_PRICE) {
            // The second value does not count in a quote, so value2 is not taken from the message.
            TakePrice(&m_result.price, *(const MsgAuthPrice*)data, false);
            return;
        }
        // The handler checked that both counts agree.
        const MsgAuthQuoteReply* msg = (const MsgAuthQuoteReply*)data;
        // The lengths come from the message itself, so this relies on the checks made before Reply
        // is called.
        m_result.count = msg->idCount;
        memcpy(m_result.productIds, msg->productIds, msg->idCount * sizeof(uint32_t));
        memcpy(m_result.counts, msg->counts, msg->countCount * sizeof(uint32_t));
    }

private:
    MsgAuthQuote m_msg;
};

}  // namespace

void NetCliSetStoreKey(const uint8_t modulus[], unsigned modulusBytes, uint32_t exponent) {
    // Starts from an empty key, so a shorter modulus leaves no bytes of the previous one behind
    // it. The length is then capped to the array, and a null modulus skips the copy.
    s_storeKey = StoreKey();
    s_storeKey.modulusBytes = std::min(modulusBytes, OMX_MAX_MODULUS_BYTES);
    if (modulus)
        memcpy(s_storeKey.modulus, modulus, s_storeKey.modulusBytes);
    s_storeKey.exponent = exponent;
}

void NetCliStoreRequest1D(unsigned value) {
    // The transaction list takes ownership and deletes the object when it ends. If nothing is
    // ahead of it, the request starts within this call.
    NetCliTransAdd(new CStorePlain(TRANS_STORE_1D, NETCLI_RESULT_STORE, AUTH_C_STORE_1D, true, value));
}

void NetCliStoreRequest27() {
    NetCliTransAdd(new CStoreTable(AUTH_C_STORE_27));
}

// Differs from NetCliStoreRequest27 only in the message id. Both results come under
// NETCLI_RESULT_STORE_TABLE, so the code alone does not tell them apart.
void NetCliStoreRequest30() {
    NetCliTransAdd(new CStoreTable(AUTH_C_STORE_30));
}

void NetCliStoreRequest1F(const NetCliStoreForm& form) {
    NetCliTransAdd(new CStoreForm(form));
}

void NetCliStoreRequest24(const wchar_t text64[], const wchar_t text16[]) {
    NetCliTransAdd(new CStore24(text64, text16));
}

void NetCliStorePurchase(const NetCliPurchase& purchase) {
    // The constructor copies the card data, and the caller's own copy is not touched: wiping that
    // remains the caller's task.
    NetCliTransAdd(new CPurchase(purchase));
}

void NetCliStoreRequest33(unsigned value1, unsigned value2, unsigned value3, const wchar_t text18[]) {
    NetCliTransAdd(new CStore33(value1, value2, value3, text18));
}

void NetCliStoreRequest34(unsigned value1, unsigned value2) {
    NetCliTransAdd(new CStore34(value1, value2));
}

void NetCliStoreRequest2B(unsigned count, const uint32_t productIds[], const uint32_t counts[]) {
    NetCliTransAdd(new CQuote(count, productIds, counts));
}

void NetCliStoreRequest2D() {
    // The false flag selects the message without a value; the 0 after it is not sent.
    NetCliTransAdd(new CStorePlain(TRANS_STORE_2D, NETCLI_RESULT_STORE_2D, AUTH_C_STORE_2D, false, 0));
}

void NetCliRequest35() {
    NetCliTransAdd(new CRequest35);
}

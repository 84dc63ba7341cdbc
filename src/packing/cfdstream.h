#pragma once
// A std::iostream over a POSIX file descriptor that it owns.
//
// The packing code creates its files with open() so that it can ask for
// O_EXCL and O_NOFOLLOW, which <fstream> cannot; this wraps such a
// descriptor so that the stream routines can read and write it like any
// other stream. Reads are buffered, writes go straight to the descriptor
// (the callers write whole chunks). A failed read or write sets badbit on
// the stream. Seeking drops the read buffer, so a file may be written,
// rewound and read back through the same stream.

#include <cerrno>
#include <istream>
#include <streambuf>
#include <unistd.h>
#include <vector>

namespace tessaro {

class CFdStreamBuf : public std::streambuf {
public:
    explicit CFdStreamBuf(int nFd) : m_nFd(nFd), m_vecIn(kBufferSize) {}
    ~CFdStreamBuf() override { Close(); }
    CFdStreamBuf(const CFdStreamBuf&) = delete;
    CFdStreamBuf& operator=(const CFdStreamBuf&) = delete;

    int Fd() const { return m_nFd; }

    // Closes the descriptor; false when close() reported an error (which is
    // where some file systems report a failed write).
    bool Close() {
        if (m_nFd < 0)
            return true;
        const bool bOk = ::close(m_nFd) == 0;
        m_nFd = -1;
        return bOk;
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (m_nFd < 0)
            return traits_type::eof();
        ssize_t nRead;
        do
            nRead = ::read(m_nFd, m_vecIn.data(), m_vecIn.size());
        while (nRead < 0 && errno == EINTR);
        if (nRead < 0)
            throw std::ios_base::failure("read failed"); // becomes badbit
        if (nRead == 0)
            return traits_type::eof();
        setg(m_vecIn.data(), m_vecIn.data(), m_vecIn.data() + nRead);
        return traits_type::to_int_type(*gptr());
    }

    std::streamsize xsputn(const char* pData, std::streamsize nCount) override {
        if (m_nFd < 0 || !DropReadBuffer())
            return 0;
        std::streamsize nDone = 0;
        while (nDone < nCount) {
            const ssize_t nWritten =
                ::write(m_nFd, pData + nDone, static_cast<size_t>(nCount - nDone));
            if (nWritten < 0 && errno == EINTR)
                continue;
            if (nWritten <= 0)
                break;
            nDone += nWritten;
        }
        return nDone;
    }

    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
    }

    pos_type seekoff(off_type nOffset, std::ios_base::seekdir eDir,
                     std::ios_base::openmode) override {
        if (m_nFd < 0)
            return pos_type(off_type(-1));
        // The descriptor stands ahead of the reader by what is still buffered.
        if (eDir == std::ios_base::cur)
            nOffset -= egptr() - gptr();
        const int nWhence = eDir == std::ios_base::beg   ? SEEK_SET
                            : eDir == std::ios_base::cur ? SEEK_CUR
                                                         : SEEK_END;
        const off_t nPos = ::lseek(m_nFd, nOffset, nWhence);
        if (nPos < 0)
            return pos_type(off_type(-1));
        setg(nullptr, nullptr, nullptr);
        return pos_type(off_type(nPos));
    }

    pos_type seekpos(pos_type nPos, std::ios_base::openmode eMode) override {
        return seekoff(off_type(nPos), std::ios_base::beg, eMode);
    }

private:
    static constexpr size_t kBufferSize = 65536;

    // Before a write, moves the descriptor back to where the reader stands.
    bool DropReadBuffer() {
        const off_t nUnread = egptr() - gptr();
        setg(nullptr, nullptr, nullptr);
        return nUnread == 0 || ::lseek(m_nFd, -nUnread, SEEK_CUR) >= 0;
    }

    int m_nFd;
    std::vector<char> m_vecIn;
};

// The stream; owns the buffer, which owns the descriptor.
class CFdStream : public std::iostream {
public:
    explicit CFdStream(int nFd) : std::iostream(nullptr), m_buffer(nFd) { rdbuf(&m_buffer); }
    int Fd() const { return m_buffer.Fd(); }
    bool Close() { return m_buffer.Close(); }

private:
    CFdStreamBuf m_buffer;
};

} // namespace tessaro

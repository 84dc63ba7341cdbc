/*
 * Compresses and decompresses bzip2 data between streams, one chunk at a time, with the low-level
 * libbz2 calls. Decompression passes each output chunk to CTargetWriter, which cuts it at the
 * target lengths, and then checks that the stream, the input and the targets all end together.
 * Targets may already hold bytes when an error is returned, so callers must go by the result.
 * CompressFileTo adds the file handling and writes through a scratch file that is committed last.
 */
#include "packing/cbzip2stream.h"

#include "packing/ctempfolder.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <algorithm>
#include <bzlib.h>

namespace tessaro {

namespace {

// The largest block size bzip2 offers, 900,000 bytes: the best compression for the most memory.
constexpr int kBlockSize = 9;
constexpr int kVerbosity = 0;
constexpr int kWorkFactor = 30;
// Zero selects the faster decompression method, which needs more memory.
constexpr int kSmall = 0;

// Reads up to one chunk; the count read, or -1 after a read error.
std::streamsize ReadChunk(std::istream& in, std::vector<char>& vecBuffer) {
    // A short read at the end of the input sets eof and fail but not bad, so only bad counts as an
    // error. A result of 0 means the end.
    in.read(vecBuffer.data(), static_cast<std::streamsize>(vecBuffer.size()));
    return in.bad() ? -1 : in.gcount();
}

bool WriteBytes(std::ostream& out, const char* pData, size_t nCount) {
    if (nCount == 0)
        return static_cast<bool>(out);
    return static_cast<bool>(out.write(pData, static_cast<std::streamsize>(nCount)));
}

// Hands the decompressed bytes to the targets in order.
class CTargetWriter {
public:
    explicit CTargetWriter(std::vector<CUnpackTarget>& targets) : m_targets(targets) {}

    // One chunk may span several targets. With lengths 10 and kRestOfStream, a chunk of 25 bytes
    // puts 10 into the first and 15 into the second. A target without a stream fails as soon as a
    // byte is due to it.
    EStreamResult Put(const char* pData, size_t nCount) {
        while (nCount > 0) {
            SkipFullTargets();
            if (m_nTarget == m_targets.size())
                return EStreamResult::TooMuchData;
            CUnpackTarget& target = m_targets[m_nTarget];
            size_t nTake = nCount;
            // The marker value is no limit: such a target may take more than 4 GiB, which the
            // 64-bit m_nWritten can count.
            if (target.m_nLength != kRestOfStream)
                nTake = std::min<uint64_t>(nTake, target.m_nLength - m_nWritten);
            if (!target.m_pStream || !WriteBytes(*target.m_pStream, pData, nTake))
                return EStreamResult::WriteFailed;
            m_nWritten += nTake;
            pData += nTake;
            nCount -= nTake;
        }
        return EStreamResult::Ok;
    }

    // Whether every target got its length. One that takes the rest is
    // content with whatever came, also with nothing.
    bool AllFull() {
        SkipFullTargets();
        // After the skip, a current target with a fixed length is short of bytes. Later targets
        // have received nothing, so they pass only with length 0 or kRestOfStream. Lengths 5, 0
        // and rest are content with exactly 5 bytes.
        for (size_t i = m_nTarget; i < m_targets.size(); ++i) {
            const uint32_t nLength = m_targets[i].m_nLength;
            if (nLength != kRestOfStream && (i > m_nTarget ? nLength > 0 : true))
                return false;
        }
        return true;
    }

    bool Flush() {
        bool bOk = true;
        // Goes on after a failure so that the remaining targets are still flushed.
        for (CUnpackTarget& target : m_targets)
            if (target.m_pStream && !target.m_pStream->flush())
                bOk = false;
        return bOk;
    }

private:
    void SkipFullTargets() {
        // A loop, because several targets of length 0 may follow one another. A target that takes
        // the rest is never full and stops it.
        while (m_nTarget < m_targets.size() && m_targets[m_nTarget].m_nLength != kRestOfStream &&
               m_nWritten == m_targets[m_nTarget].m_nLength) {
            ++m_nTarget;
            m_nWritten = 0;
        }
    }

    std::vector<CUnpackTarget>& m_targets;
    size_t m_nTarget = 0;
    uint64_t m_nWritten = 0; // into the current target
};

EStreamResult RunDecompression(bz_stream& stream, std::istream& in, CTargetWriter& writer) {
    std::vector<char> vecIn(kStreamChunkSize);
    std::vector<char> vecOut(kStreamChunkSize);
    bool bInputExhausted = false;
    for (;;) {
        // New input is read only when the library has used up the old, as next_in points into
        // vecIn.
        if (stream.avail_in == 0 && !bInputExhausted) {
            const std::streamsize nRead = ReadChunk(in, vecIn);
            if (nRead < 0)
                return EStreamResult::ReadFailed;
            bInputExhausted = nRead == 0;
            stream.next_in = vecIn.data();
            stream.avail_in = static_cast<unsigned>(nRead);
        }
        stream.next_out = vecOut.data();
        stream.avail_out = static_cast<unsigned>(vecOut.size());
        const int nResult = BZ2_bzDecompress(&stream);
        if (nResult != BZ_OK && nResult != BZ_STREAM_END)
            return nResult == BZ_MEM_ERROR ? EStreamResult::InitFailed : EStreamResult::Damaged;

        // Written before the end of the stream is acted on, since the final call can still deliver
        // bytes.
        const size_t nProduced = vecOut.size() - stream.avail_out;
        const EStreamResult eWrite = writer.Put(vecOut.data(), nProduced);
        if (eWrite != EStreamResult::Ok)
            return eWrite;

        if (nResult == BZ_STREAM_END)
            break;
        // Empty input alone is no proof of truncation, as the library may still hold output from
        // earlier chunks. Only a call that also produces nothing settles it.
        if (nProduced == 0 && stream.avail_in == 0 && bInputExhausted)
            return EStreamResult::Truncated;
    }
    // The stream runs to the end of the input: anything after it is not ours.
    if (stream.avail_in > 0)
        return EStreamResult::TooMuchData;
    // The stream may end exactly at a chunk boundary, leaving avail_in at 0 with more bytes in the
    // file; peek finds them.
    if (!bInputExhausted && in.peek() != std::istream::traits_type::eof())
        return EStreamResult::TooMuchData;
    // A read error during peek also looks like the end of the input, so bad is checked afterwards.
    if (in.bad())
        return EStreamResult::ReadFailed;
    if (!writer.AllFull())
        return EStreamResult::Truncated;
    return writer.Flush() ? EStreamResult::Ok : EStreamResult::WriteFailed;
}

} // namespace

bool CompressStream(std::istream& in, std::ostream& out) {
    bz_stream stream{};
    if (BZ2_bzCompressInit(&stream, kBlockSize, kVerbosity, kWorkFactor) != BZ_OK)
        return false;
    std::vector<char> vecIn(kStreamChunkSize);
    std::vector<char> vecOut(kStreamChunkSize);
    bool bOk = true;

    std::streamsize nRead = ReadChunk(in, vecIn);
    while (bOk && nRead > 0) {
        stream.next_in = vecIn.data();
        stream.avail_in = static_cast<unsigned>(nRead);
        // One call may use only part of the input when the output buffer fills up, so it repeats
        // until the chunk is consumed.
        while (bOk && stream.avail_in > 0) {
            stream.next_out = vecOut.data();
            stream.avail_out = static_cast<unsigned>(vecOut.size());
            bOk = BZ2_bzCompress(&stream, BZ_RUN) == BZ_RUN_OK &&
                  WriteBytes(out, vecOut.data(), vecOut.size() - stream.avail_out);
        }
        if (bOk)
            nRead = ReadChunk(in, vecIn);
    }
    // A read error leaves nRead at -1 and must not be finished off as a valid stream. Empty input
    // passes with 0 and yields a valid empty bzip2 stream.
    bOk = bOk && nRead == 0;

    int nResult = BZ_FINISH_OK;
    // BZ_FINISH_OK means that more output is waiting; only BZ_STREAM_END completes the stream.
    while (bOk && nResult == BZ_FINISH_OK) {
        stream.next_out = vecOut.data();
        stream.avail_out = static_cast<unsigned>(vecOut.size());
        nResult = BZ2_bzCompress(&stream, BZ_FINISH);
        bOk = (nResult == BZ_FINISH_OK || nResult == BZ_STREAM_END) &&
              WriteBytes(out, vecOut.data(), vecOut.size() - stream.avail_out);
    }
    // Reached after failures as well, so the library's memory is always released.
    BZ2_bzCompressEnd(&stream);
    return bOk && nResult == BZ_STREAM_END && out.flush();
}

bool DecompressStream(std::istream& in, std::vector<CUnpackTarget>& targets,
                      EStreamResult* pResult) {
    // Stands as the result when the library's setup fails; there is then nothing to release.
    EStreamResult eResult = EStreamResult::InitFailed;
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, kVerbosity, kSmall) == BZ_OK) {
        CTargetWriter writer(targets);
        eResult = RunDecompression(stream, in, writer);
        BZ2_bzDecompressEnd(&stream);
    }
    if (pResult)
        *pResult = eResult;
    return eResult == EStreamResult::Ok;
}

bool CompressFileTo(const std::string& strSourcePath, const std::string& strTargetPath,
                    CUserInteraction& ui) {
    auto report = [&](const std::string& strPath) {
        ui.Message(FormatResource(CResourceTable::Text(kIdCannotOpen), {strPath}), false);
        return false;
    };
    std::unique_ptr<CFdStream> pSource = OpenFileForReading(strSourcePath, true);
    if (!pSource)
        return report(strSourcePath);
    CScratchFile target;
    if (!target.Create(strTargetPath, 0666))
        return report(strTargetPath);
    // A bad source stream means that reading failed. Any other failure, one in the library
    // included, is reported with the target's path.
    if (!CompressStream(*pSource, target.Stream()))
        return report(pSource->bad() ? strSourcePath : strTargetPath);
    // Comes last, so that each earlier return leaves the existing target in place.
    if (!target.Commit(true))
        return report(strTargetPath);
    return true;
}

} // namespace tessaro

/* The diphone synthesizer library: its C entry points, as programs that load it look them up.
 *
 * One synthesizer per process. Load a voice database with init_MBR, write phoneme lines
 * (name, duration in milliseconds, then pairs of position in percent and pitch in hertz) with
 * write_MBR, and read 16-bit signed mono samples at getFreq_MBR() per second with read_MBR;
 * flush_MBR makes what was written so far readable, reset_MBR drops it.
 *
 * Error codes of lastError_MBR: 0 none, 1 the database cannot be used, 2 a line that is no
 * phoneme line, 3 a diphone missing from the voice (only while setNoError_MBR is 0: with 1 the
 * pair is still joined through silence but only lastErrorStr_MBR tells), 4 not initialised,
 * 5 an unknown output type. Functions that return int give -1 on failure.
 *
 * No entry point lets a C++ exception out: a failure inside (memory running out among them)
 * becomes the error code and lastErrorStr_MBR's text. init_MBR takes only a regular file of at
 * most 256 MiB (268435456 bytes) whose header matches its size, and reads its header before the
 * rest: a device, a FIFO, a folder or a bigger file fails at once with error 1.
 *
 * Sound is made as the lines come: a phoneme's sound is held back for the pitch points that
 * follow it, but never more than one second of it, so a long stretch without points is heard
 * as it is written, at the last pitch given. */
#ifndef KELMAR_MBROLA_H
#define KELMAR_MBROLA_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define MBR_API __attribute__((visibility("default")))
#else
#define MBR_API
#endif

MBR_API int init_MBR(const char* databasePath);
/* The renaming and cloning of phonemes are not offered: this is init_MBR. */
MBR_API int init_rename_MBR(const char* databasePath, const char* rename, const char* clone);
MBR_API void close_MBR(void);

MBR_API int write_MBR(const char* text);
MBR_API int flush_MBR(void);
MBR_API int read_MBR(short* buffer, int wanted);
/* Only 16-bit linear output (type 0) is made; other types read nothing. */
MBR_API int readtype_MBR(char* buffer, int wanted, int type);
MBR_API int reset_MBR(void);

MBR_API int lastError_MBR(void);
MBR_API int lastErrorStr_MBR(char* buffer, int length);
MBR_API void setNoError_MBR(int noError);
MBR_API int getNoError_MBR(void);

/* The voice is made at 16000 samples per second and is given at that rate only. */
MBR_API void setFreq_MBR(int frequency);
MBR_API int getFreq_MBR(void);
MBR_API void setVolumeRatio_MBR(float ratio);
MBR_API float getVolumeRatio_MBR(void);

MBR_API int getVersion_MBR(char* buffer, int length);
MBR_API int getDatabaseInfo_MBR(char* buffer, int length, int index);
/* Callers may hand in a parser of their own; lines are always read as phoneme lines. */
MBR_API void setParser_MBR(void* parser);

/* A phoneme built a call at a time instead of written as a line. */
MBR_API void* init_Phone(const char* name, float milliseconds);
MBR_API void reset_Phone(void* phone);
MBR_API void close_Phone(void* phone);
MBR_API void appendf0_Phone(void* phone, float percent, float hertz);

#ifdef __cplusplus
}
#endif

#endif

// Wave output: wave files and in-memory wave images on the waveform device, block by block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct WaveSwitches {
    bool KeyStopsWave = true;    // a key waiting in the console's queue stops playback
    bool RapidPlayback = false;  // play at 1.5 times the rate
    bool CutPlayback = false;    // pass mono blocks through CutSpeech
};
WaveSwitches& WaveOutputSwitches();

// 0 when played or stopped by a key; -1 when the file cannot be opened, is not a wave file or
// its data cannot be read; otherwise the device's error code from opening.
int PlayWaveFile(const std::string& name);
// size bounds the image; it is never read past.
void PlayWaveBuffer(std::uint8_t* image, std::size_t size);
// 0, the device's error code from opening, or kWaveError when the device stopped handing blocks
// back (it is reset and the rest of the samples dropped).
int PlayWaveData(std::uint8_t* samples, std::size_t length, int rate, int bits, int channels);
bool WavePlaying();
void StopWave();
std::size_t CutSpeech(std::uint8_t* block, std::size_t length, int bits, int rate);

// Handler of the device's block-done notification (message 957 to the console window):
// wparam the device, lparam the block header.
void WaveBlockDone(std::uintptr_t device, std::intptr_t header);
// Blocks queued on the device and not yet handed back.
int WaveBlocksInFlight();
// How many times a stuck device has been given up (reset and closed with its sound unplayed).
unsigned StuckDeviceGiveUps();

// Where the samples of a wave image are: "RIFF" at 0 and "fmt " at 12 (any case), a format body
// of at least 16 bytes, then chunks up to "data". A data chunk that claims more than the image
// holds is cut to what is there. False when the image is not playable.
struct WaveImageData {
    std::uint8_t* samples = nullptr;
    std::size_t size = 0;
    int rate = 0, bits = 0, channels = 0;
};
bool FindWaveImageData(std::uint8_t* image, std::size_t size, WaveImageData& out);

// Reads a wave file's head up to the first sample of its "data" chunk. Chunks before "data" of
// any size are skipped; they must be present in full. False when the file is not playable.
struct WaveFileHead {
    int rate = 0, bits = 0, channels = 0;
    std::uint32_t dataSize = 0;
};
bool ReadWaveFileHead(std::FILE* file, WaveFileHead& head);
// The block sizes a data chunk is played in: the last block is never shorter than 257 bytes
// when the data spans several.
std::size_t NextWaveFileBlock(std::uint32_t remaining);

void StartKmWavUnit();

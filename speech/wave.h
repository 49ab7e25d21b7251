// Wave output: wave files and in-memory wave images on the waveform device, block by block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct WaveSwitches {
    bool KeyStopsWave = true;   // a key waiting in the console's queue stops playback
    bool RapidPlayback = false; // play at 1.5 times the rate
    bool CutPlayback = false;   // pass mono blocks through CutSpeech
};
WaveSwitches& WaveOutputSwitches();

int PlayWaveFile(const std::string& name);
// size bounds the image; it is never read past.
void PlayWaveBuffer(std::uint8_t* image, std::size_t size);
int PlayWaveData(std::uint8_t* samples, std::size_t length, int rate, int bits, int channels);
bool WavePlaying();
void StopWave();
std::size_t CutSpeech(std::uint8_t* block, std::size_t length, int bits, int rate);

void StartKmWavUnit();

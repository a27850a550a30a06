// The music visualiser's frame side: at most every 0.03 s the output spectrum goes to the
// worker and its latest band heights become the scales of both pages' lines (band i drives
// lines i and i + 16).
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Transform.h"
#include "screens/home/MusicVisualiser.h"
#include "screens/home/SongPanel.h"

using namespace engine;

void SongPanel::UpdateVisualiser(float dt) {
    curTime += dt;
    if (curTime < 0.03f) return;
    curTime = 0;
    MusicVisualiser::Spectrum spectrum{};
    if (AudioSystem::IsStarted())
        AudioSystem::Get().GetSpectrumData(spectrum.data(), MusicVisualiser::kBins, 0, FFTWindow::Rectangular);
    visualiser->PushSpectrum(spectrum);
    const MusicVisualiser::Bands bands = visualiser->ReadBands();
    for (Header* h : {&music, &gift}) {
        for (int i = 0; i < MusicVisualiser::kBands; ++i) {
            const Vector3 scale{1, bands[static_cast<size_t>(i)], 1};
            for (int line : {i, i + MusicVisualiser::kBands})
                if (line < static_cast<int>(h->lines.size())) h->lines[static_cast<size_t>(line)]->SetLocalScale(scale);
        }
    }
}

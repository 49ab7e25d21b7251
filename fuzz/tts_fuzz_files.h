// What the front end's fuzz targets share: the fuzz input written to a file of its own for the
// loaders, and a small complete data set for the targets that run the chain.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tts_fuzz {

inline std::string WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::string path = "/tmp/" + name + "_" + std::to_string(::getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

inline std::string WriteFile(const std::string& name, const std::string& text) {
    return WriteFile(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Rules with every kind of context, durations, key words, patterns and a few diphones.
inline const char* const kRules =
    "#(S)#=z|\n(S)%=s2|\n(SS)=s|\n(S)=s|\n(R)%=r2|\n%(R)=R|\n(RR)=R|\n(R)=r|\n"
    "(C)+=s|\n(CH)=S|\n(C)=k|\n(\xC7)=s|\n(G)+=Z|\n(GU)+=g|\n(G)=g|\n(QU)+=k|\n(QU)=kw|\n"
    "(L)[=w|\n(L)=l|\n(NH)=J|\n(LH)=L|\n(M)[=~|\n(M)=m|\n(N)[=~|\n(N)=n|\n(H)=|\n"
    "(X)=S|\n%(EX)#=ez|\n(A)=a|\n(\xC3)=a~|\n(E)%=i|\n(E)=e|\n(\xC9)=E|\n(I)=i|\n(O)%=u|\n"
    "(O)=o|\n(U)=u|\n(B)=b|\n(D)+=dZ|\n(D)=d|\n(F)=f|\n(J)=Z|\n(K)=k|\n(P)=p|\n"
    "(T)+=tS|\n(T)=t|\n(V)=v|\n(W)=w|\n(Y)=i|\n(Z)%=s2|\n(Z)=z|\n]_(A)\\&=a&\xA8"
    "a|\n";
inline const char* const kExceptions = "CASA=KAZA\nTAXI=TAKSI|x\nNAO=N\xC3O\n";
inline const char* const kAbbreviations = "Sr=senhor\nDra=doutora\nav.=avenida\n";
inline const char* const kProsody =
    "[DURA\xC7\xC3O]\na=90\ne=80\ni=70\no=90\nu=70\n_=100\n__=250\n_,=150\n_.=300\nr2=40\n"
    "[CHAVES]\ne=CJ\nque=QU\n[PROS\xD3"
    "DIA]\nHERTZ=140\n"
    "TABHERTZ=0,70,80,90,95,100,105,110,120,130\nXX|CJ|=?73\n|XX|..=582\n|XX|=552\n";
inline const char* const kDiphones = "_-a\na-_\nr2-_\na-y\ns-a\n_-_\n";

}  // namespace tts_fuzz

#include "styles/Playset1/Kids1.h"

#include "engine/NotYetBuilt.h"

namespace {

constexpr LocalizedStringRow kNames[] = {
    {0x0406, "Under havet"},
    {0x0407, "Unter Wasser"},
    {0x0409, "Under the Sea"},
    {0x0C0A, "Bajo el mar"},
    {0x040B, "Meren alla"},
    {0x040C, "Sous la mer"},
    {0x0410, "Sotto il mare"},
    {0x0411, "海の中"},
    {0x0412, "바닷속"},
    {0x0413, "Onder water"},
    {0x0414, "Under havet"},
    {0x0816, "Debaixo do mar"},
    {0x0416, "No fundo do mar"},
    {0x041D, "Under havet"},
    {0x0804, "海底世界"},
    {0x0404, "海底世界"},
    {0, ""},
};

constexpr LocalizedStringRow kDescriptions[] = {
    {0x0406, "Bobler, fisk og delfiner svømmer gennem filmen, med krusninger mellem scenerne."},
    {0x0407, "Blasen, Fische und Delfine schwimmen durch den Film, mit Wellenblenden zwischen den Szenen."},
    {0x0409, "Bubbles, fish and dolphins swim through your movie, with rippling wipes between the scenes."},
    {0x0C0A, "Burbujas, peces y delfines nadan por la película, con ondas entre las escenas."},
    {0x040B, "Kuplat, kalat ja delfiinit uivat elokuvan läpi, ja kohtausten välillä vesi väreilee."},
    {0x040C, "Des bulles, des poissons et des dauphins nagent dans le film, avec des ondulations entre les scènes."},
    {0x0410, "Bolle, pesci e delfini nuotano nel filmato, con increspature tra le scene."},
    {0x0411, "泡や魚、イルカが映像の中を泳ぎ、シーンの間を波紋でつなぎます。"},
    {0x0412, "거품과 물고기, 돌고래가 영상 속을 헤엄치고, 장면 사이는 물결로 이어집니다."},
    {0x0413, "Bellen, vissen en dolfijnen zwemmen door je film, met rimpelingen tussen de scènes."},
    {0x0414, "Bobler, fisker og delfiner svømmer gjennom filmen, med krusninger mellom scenene."},
    {0x0816, "Bolhas, peixes e golfinhos nadam pelo filme, com ondulações entre as cenas."},
    {0x0416, "Bolhas, peixes e golfinhos nadam pelo filme, com ondulações entre as cenas."},
    {0x041D, "Bubblor, fiskar och delfiner simmar genom filmen, med krusningar mellan scenerna."},
    {0x0804, "气泡、鱼儿和海豚在影片中游动，场景之间以水波转场。"},
    {0x0404, "氣泡、魚兒和海豚在影片中游動，場景之間以水波轉場。"},
    {0, ""},
};

}  // namespace

Kids1::Kids1() {
  nameTable_.SetTable(kNames);
  descriptionTable_.SetTable(kDescriptions);
}

void Kids1::SetupStyle() { throw NotYetBuiltError("Kids1::SetupStyle"); }

#include "styles/Playset5/Kids5.h"

#include "engine/NotYetBuilt.h"

namespace {

constexpr LocalizedStringRow kNames[] = {
    {0x0406, "Borte-tit"},
    {0x0407, "Kuckuck"},
    {0x0409, "Peekaboo"},
    {0x0C0A, "Cucú"},
    {0x040B, "Kurkistus"},
    {0x040C, "Coucou"},
    {0x0410, "Cucù"},
    {0x0411, "いないいないばあ"},
    {0x0412, "까꿍"},
    {0x0413, "Kiekeboe"},
    {0x0414, "Titt-tei"},
    {0x0816, "Cucu"},
    {0x0416, "Achou!"},
    {0x041D, "Tittut"},
    {0x0804, "躲猫猫"},
    {0x0404, "躲貓貓"},
    {0, ""},
};

constexpr LocalizedStringRow kDescriptions[] = {
    {0x0406,
     "Vinduer åbner sig, rullegardiner går op, og scenerne glider ind, den ene lille historie efter den anden."},
    {0x0407,
     "Fenster gehen auf, Rollos rollen hoch und Szenen gleiten herein, eine kleine Geschichte nach der anderen."},
    {0x0409, "Windows open, blinds roll up and scenes slide in, one little story after another."},
    {0x0C0A, "Se abren ventanas, suben persianas y las escenas entran deslizándose, una pequeña historia tras otra."},
    {0x040B, "Ikkunat aukeavat, rullaverhot nousevat ja kohtaukset liukuvat esiin, pieni tarina toisensa perään."},
    {0x040C, "Les fenêtres s'ouvrent, les stores se lèvent et les scènes glissent, une petite histoire après l'autre."},
    {0x0410, "Si aprono finestre, si alzano tapparelle e le scene scorrono, una piccola storia dopo l'altra."},
    {0x0411, "窓が開き、ブラインドが上がり、シーンがすべり込む。小さなお話が次々と続きます。"},
    {0x0412, "창문이 열리고 블라인드가 올라가며 장면이 미끄러져 들어옵니다. 작은 이야기가 차례로 이어집니다."},
    {0x0413, "Ramen gaan open, rolgordijnen gaan omhoog en scènes schuiven binnen, het ene verhaaltje na het andere."},
    {0x0414, "Vinduer åpnes, rullegardiner går opp og scenene glir inn, den ene lille historien etter den andre."},
    {0x0816, "Abrem-se janelas, sobem estores e as cenas deslizam, uma pequena história atrás da outra."},
    {0x0416, "Janelas se abrem, persianas sobem e as cenas deslizam, uma pequena história depois da outra."},
    {0x041D,
     "Fönster öppnas, rullgardiner åker upp och scenerna glider in, den ena lilla berättelsen efter den andra."},
    {0x0804, "窗户打开，百叶窗卷起，场景滑入，一个个小故事接连上演。"},
    {0x0404, "窗戶打開，百葉窗捲起，場景滑入，一個個小故事接連上演。"},
    {0, ""},
};

}  // namespace

Kids5::Kids5() {
  nameTable_.SetTable(kNames);
  descriptionTable_.SetTable(kDescriptions);
}

void Kids5::SetupStyle() { throw NotYetBuiltError("Kids5::SetupStyle"); }

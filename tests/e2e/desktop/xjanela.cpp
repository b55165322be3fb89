// What a window manager and a user do to a window, from outside its process, on a bare X server:
// the desktop tests drive the real program with it.
//
//   tv_xjanela espera PREFIXO [MS]   id of the shown top-level window whose title starts with
//                                    PREFIXO, waiting up to MS (default 30000) for it
//   tv_xjanela visiveis              how many top-level windows are shown
//   tv_xjanela titulo ID             the window's title
//   tv_xjanela fechar ID             a close request, as the title bar's close box sends it
//                                    (WM_PROTOCOLS / WM_DELETE_WINDOW)
//   tv_xjanela clicar ID X Y         a real click (XTEST) at X,Y inside the window
//   tv_xjanela pintura ID [MS]       covers the window, uncovers it and prints how many ms passed
//                                    until it had painted itself again; exit 1 past MS (2000)
//   tv_xjanela imagem ID ARQUIVO     saves what the window shows on the screen as a PNG
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

xcb_connection_t* G = nullptr;
xcb_screen_t* Tela = nullptr;

using Relogio = std::chrono::steady_clock;

long Ms(Relogio::time_point desde)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - desde).count());
}

xcb_atom_t Atomo(const char* nome)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(G, xcb_intern_atom(G, 0, uint16_t(std::strlen(nome)), nome), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::string Titulo(xcb_window_t janela)
{
    for (xcb_atom_t prop : {Atomo("_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(G, xcb_get_property(G, 0, janela, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        std::string t;
        if (r && xcb_get_property_value_length(r) > 0)
            t.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        std::free(r);
        if (!t.empty())
            return t;
    }
    return {};
}

bool Visivel(xcb_window_t janela)
{
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(G, xcb_get_window_attributes(G, janela), nullptr);
    const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return v;
}

// The window's rectangle on the screen.
bool Retangulo(xcb_window_t janela, int& x, int& y, int& l, int& a)
{
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(G, xcb_get_geometry(G, janela), nullptr);
    xcb_translate_coordinates_reply_t* t =
        xcb_translate_coordinates_reply(G, xcb_translate_coordinates(G, janela, Tela->root, 0, 0), nullptr);
    const bool ok = g && t;
    if (ok) {
        x = t->dst_x;
        y = t->dst_y;
        l = g->width;
        a = g->height;
    }
    std::free(g);
    std::free(t);
    return ok;
}

int Espera(const char* prefixo, long limite)
{
    const auto inicio = Relogio::now();
    do {
        xcb_query_tree_reply_t* arvore = xcb_query_tree_reply(G, xcb_query_tree(G, Tela->root), nullptr);
        if (arvore) {
            const xcb_window_t* filhas = xcb_query_tree_children(arvore);
            for (int i = 0; i < xcb_query_tree_children_length(arvore); ++i) {
                if (Visivel(filhas[i]) && Titulo(filhas[i]).rfind(prefixo, 0) == 0) {
                    std::printf("%u\n", filhas[i]);
                    std::free(arvore);
                    return 0;
                }
            }
            std::free(arvore);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Ms(inicio) < limite);
    std::fprintf(stderr, "nenhuma janela \"%s\"\n", prefixo);
    return 1;
}

int Visiveis()
{
    xcb_query_tree_reply_t* arvore = xcb_query_tree_reply(G, xcb_query_tree(G, Tela->root), nullptr);
    if (!arvore)
        return 1;
    int n = 0;
    const xcb_window_t* filhas = xcb_query_tree_children(arvore);
    for (int i = 0; i < xcb_query_tree_children_length(arvore); ++i)
        n += Visivel(filhas[i]) ? 1 : 0;
    std::free(arvore);
    std::printf("%d\n", n);
    return 0;
}

int Fechar(xcb_window_t janela)
{
    xcb_client_message_event_t ev = {};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = janela;
    ev.type = Atomo("WM_PROTOCOLS");
    ev.data.data32[0] = Atomo("WM_DELETE_WINDOW");
    ev.data.data32[1] = XCB_CURRENT_TIME;
    xcb_generic_error_t* erro =
        xcb_request_check(G, xcb_send_event_checked(G, 0, janela, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev)));
    if (erro) {
        std::fprintf(stderr, "fechar: erro X %d\n", erro->error_code);
        std::free(erro);
        return 1;
    }
    return 0;
}

int Clicar(xcb_window_t janela, int x, int y)
{
    int jx, jy, l, a;
    if (!Retangulo(janela, jx, jy, l, a))
        return 1;
    xcb_test_fake_input(G, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Tela->root, int16_t(jx + x), int16_t(jy + y), 0);
    xcb_flush(G);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    xcb_test_fake_input(G, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(G, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(G);
    return 0;
}

// Whether any pixel of the rectangle still shows the cover's colour.
bool AindaCoberto(int x, int y, int l, int a, uint32_t cor)
{
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        G, xcb_get_image(G, XCB_IMAGE_FORMAT_Z_PIXMAP, Tela->root, int16_t(x), int16_t(y), uint16_t(l), uint16_t(a), ~0u),
        nullptr);
    if (!img)
        return true;
    const auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img));
    const int n = xcb_get_image_data_length(img) / 4;
    bool coberto = false;
    for (int i = 0; i < n && !coberto; ++i)
        coberto = (px[i] & 0xFFFFFF) == cor;
    std::free(img);
    return coberto;
}

// The window is covered by one of a colour it never shows, then uncovered. The server keeps no
// copy of what was under the cover, so the cover's colour stays until the program paints again.
int Pintura(xcb_window_t janela, long limite)
{
    constexpr uint32_t Cor = 0xFF00FF;
    int x, y, l, a;
    if (!Retangulo(janela, x, y, l, a))
        return 1;
    const xcb_window_t capa = xcb_generate_id(G);
    const uint32_t valores[] = {Cor, 1};
    xcb_create_window(G, XCB_COPY_FROM_PARENT, capa, Tela->root, int16_t(x), int16_t(y), uint16_t(l), uint16_t(a), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, Tela->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      valores);
    xcb_map_window(G, capa);
    xcb_flush(G);
    // A band across the middle: the log box and the controls, never the cover's colour.
    const int bx = x + l / 4, by = y + a / 3, bl = l / 2, ba = 8;
    const auto cobrindo = Relogio::now();
    while (!AindaCoberto(bx, by, bl, ba, Cor) && Ms(cobrindo) < 1000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    xcb_destroy_window(G, capa);
    xcb_flush(G);
    const auto inicio = Relogio::now();
    while (AindaCoberto(bx, by, bl, ba, Cor)) {
        if (Ms(inicio) > limite) {
            std::printf("%ld\n", Ms(inicio));
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("%ld\n", Ms(inicio));
    return 0;
}

// The window's pixels as the server has them, so the picture is what a user sees.
int Imagem(xcb_window_t janela, const char* arquivo)
{
    int x, y, l, a;
    if (!Retangulo(janela, x, y, l, a))
        return 1;
    xcb_get_image_reply_t* img = xcb_get_image_reply(
        G, xcb_get_image(G, XCB_IMAGE_FORMAT_Z_PIXMAP, Tela->root, int16_t(x), int16_t(y), uint16_t(l), uint16_t(a), ~0u),
        nullptr);
    if (!img || Tela->root_depth != 24 || xcb_get_image_data_length(img) < l * a * 4) {
        std::fprintf(stderr, "imagem: só telas de 24 bits\n");
        std::free(img);
        return 1;
    }
    const QImage quadro(xcb_get_image_data(img), l, a, l * 4, QImage::Format_RGB32);
    const bool ok = quadro.copy().save(QString::fromLocal8Bit(arquivo), "PNG", 9);
    std::free(img);
    if (!ok)
        std::fprintf(stderr, "imagem: não gravou %s\n", arquivo);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (argc < 3 && std::strcmp(argv[1], "visiveis") != 0)) {
        std::fprintf(stderr, "uso: tv_xjanela espera|visiveis|titulo|fechar|clicar|pintura|imagem ...\n");
        return 2;
    }
    int tela = 0;
    G = xcb_connect(nullptr, &tela);
    if (xcb_connection_has_error(G)) {
        std::fprintf(stderr, "sem servidor X\n");
        return 3;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(G));
    for (int i = 0; i < tela; ++i)
        xcb_screen_next(&it);
    Tela = it.data;

    const std::string comando = argv[1];
    int r = 2;
    if (comando == "visiveis") {
        r = Visiveis();
    } else if (comando == "espera") {
        r = Espera(argv[2], argc > 3 ? std::atol(argv[3]) : 30000);
    } else {
        const auto janela = xcb_window_t(std::strtoul(argv[2], nullptr, 10));
        if (comando == "titulo") {
            std::printf("%s\n", Titulo(janela).c_str());
            r = 0;
        } else if (comando == "fechar") {
            r = Fechar(janela);
        } else if (comando == "clicar" && argc > 4) {
            r = Clicar(janela, std::atoi(argv[3]), std::atoi(argv[4]));
        } else if (comando == "imagem" && argc > 3) {
            r = Imagem(janela, argv[3]);
        } else if (comando == "pintura") {
            r = Pintura(janela, argc > 3 ? std::atol(argv[3]) : 2000);
        }
    }
    // A round trip before leaving: requests still unread when a client goes may be dropped.
    std::free(xcb_get_input_focus_reply(G, xcb_get_input_focus(G), nullptr));
    xcb_disconnect(G);
    return r;
}
